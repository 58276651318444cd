#version 120
// A leaf is a square facing the screen around its centre, which the tree
// places in the world.
attribute vec3 position;
attribute vec4 color;
attribute vec2 texcoord;
attribute vec2 offset;
uniform mat4 vpMat;
uniform vec4 ViewScale;
varying vec2 uv;
varying vec4 tint;
varying vec3 worldPosition;

void main()
{
    uv = texcoord;
    tint = color;
    worldPosition = position;
    vec4 centre = vpMat * vec4(position, 1.0);
    centre.xy += offset * ViewScale.xy;
    gl_Position = centre;
}
