#version 120
// The quad from -1 to 1, placed by wvpMat onto the dialog's rectangle in
// clip space.
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 wvpMat;
varying vec2 uv;

void main()
{
    uv = texcoord;
    gl_Position = wvpMat * vec4(position, 1.0);
}
