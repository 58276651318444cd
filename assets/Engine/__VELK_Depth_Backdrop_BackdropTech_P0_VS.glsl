#version 120
// One triangle over the whole screen at the far depth, in clip space: the
// depth test leaves it only where nothing nearer was drawn.
attribute vec3 position;

void main()
{
    gl_Position = vec4(position, 1.0);
}
