#version 120
// A quad placed by its owner just above the surface below it.
attribute vec3 position;
attribute vec2 texcoord;
attribute vec4 color;
uniform mat4 wvpMat;
varying vec2 uv;
varying vec4 tint;

void main()
{
    uv = texcoord;
    tint = color;
    gl_Position = wvpMat * vec4(position, 1.0);
}
