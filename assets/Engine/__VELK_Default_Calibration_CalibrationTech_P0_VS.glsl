#version 120
// A unit quad from -1 to 1 placed by wvpMat in clip space; v runs down the
// picture.
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 wvpMat;
varying vec2 uv;

void main()
{
    uv = texcoord;
    gl_Position = wvpMat * vec4(position, 1.0);
}
