#version 120
// A leaf is a square facing the screen around its centre.
attribute vec3 position;
attribute vec4 color;
attribute vec2 texcoord;
attribute vec2 offset;
uniform mat4 wvpMat;
uniform mat4 worldMat;
uniform vec4 ViewScale;
varying vec2 uv;
varying vec4 tint;
varying vec3 worldPosition;

void main()
{
    uv = texcoord;
    tint = color;
    worldPosition = (worldMat * vec4(position, 1.0)).xyz;
    vec4 centre = wvpMat * vec4(position, 1.0);
    centre.xy += offset * ViewScale.xy;
    gl_Position = centre;
}
