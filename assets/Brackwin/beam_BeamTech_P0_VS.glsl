#version 120
// The beam's tube, lifted and stretched into a column by its world matrix.
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 wvpMat;
uniform mat4 worldMat;
varying vec2 uv;
varying vec3 worldPosition;

void main()
{
    uv = texcoord;
    worldPosition = (worldMat * vec4(position, 1.0)).xyz;
    gl_Position = wvpMat * vec4(position, 1.0);
}
