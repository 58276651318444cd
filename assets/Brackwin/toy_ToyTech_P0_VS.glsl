#version 120
// A picture on the quad its owner turns towards the camera; the quad has
// positions and texture coordinates only.
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 wvpMat;
varying vec2 uv;

void main()
{
    uv = texcoord;
    gl_Position = wvpMat * vec4(position, 1.0);
}
