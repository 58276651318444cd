#version 120
// Each particle is a square facing the screen: the corner's offset in the
// particle's plane is scaled like a length at the particle's depth.
attribute vec3 position;
attribute vec4 color;
attribute vec2 texcoord;
attribute vec2 offset;
uniform mat4 wvpMat;
uniform vec4 ViewScale;
varying vec2 uv;
varying vec4 tint;

void main()
{
    uv = texcoord;
    tint = color;
    vec4 centre = wvpMat * vec4(position, 1.0);
    centre.xy += offset * ViewScale.xy;
    gl_Position = centre;
}
