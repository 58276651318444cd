#version 120
// A mesh of positions and texture coordinates placed by wvpMat in clip space:
// a unit quad from -1 to 1 (v runs down the picture), a toy's picture facing
// the camera, the sky's sphere.
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 wvpMat;
varying vec2 uv;

void main()
{
    uv = texcoord;
    gl_Position = wvpMat * vec4(position, 1.0);
}
