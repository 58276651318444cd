#version 120
// One triangle over the whole screen at the far depth, in clip space.
attribute vec3 position;

void main()
{
    gl_Position = vec4(position, 1.0);
}
