#version 120
// A lit mesh without vertex colours placed by its owner: the ball, a branch
// of the tree, a capsule's shell. The world normal and position go to the
// lighting.
attribute vec3 position;
attribute vec3 normal;
attribute vec2 texcoord;
uniform mat4 wvpMat;
uniform mat4 worldMat;
varying vec2 uv;
varying vec4 tint;
varying vec3 worldNormal;
varying vec3 worldPosition;

void main()
{
    uv = texcoord;
    tint = vec4(1.0);
    worldNormal = (worldMat * vec4(normal, 0.0)).xyz;
    worldPosition = (worldMat * vec4(position, 1.0)).xyz;
    gl_Position = wvpMat * vec4(position, 1.0);
}
