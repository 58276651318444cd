#version 120
// The full-screen triangle: positions already in clip space, texture
// coordinates with v up, as a render target is read.
attribute vec3 position;
attribute vec2 texcoord;
varying vec2 uv;

void main()
{
    uv = texcoord;
    gl_Position = vec4(position.xy, 0.0, 1.0);
}
