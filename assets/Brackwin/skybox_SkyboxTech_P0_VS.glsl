#version 120
// The unit sphere scaled about the origin; the picture follows its UV layout.
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 wvpMat;
varying vec2 uv;

void main()
{
    uv = texcoord;
    gl_Position = wvpMat * vec4(position, 1.0);
}
