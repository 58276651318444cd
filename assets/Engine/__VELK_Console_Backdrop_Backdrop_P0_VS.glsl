#version 120
// x already in clip space, y from 0 at the top edge down in pixels after
// wvpMat (a scaling by the backdrop's height).
attribute vec3 position;
attribute vec4 color;
uniform mat4 wvpMat;
uniform float invHalfScreenHeight;
varying vec4 tint;

void main()
{
    tint = color;
    vec4 p = wvpMat * vec4(position, 1.0);
    gl_Position = vec4(p.x, 1.0 + p.y * invHalfScreenHeight, 0.0, 1.0);
}
