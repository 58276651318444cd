#version 120
// A lit mesh with vertex colours: the intro logo, the table's bed, cushions,
// pocket wells and rim. The world normal and position go to the lighting.
attribute vec3 position;
attribute vec3 normal;
attribute vec2 texcoord;
attribute vec4 color;
uniform mat4 wvpMat;
uniform mat4 worldMat;
varying vec2 uv;
varying vec4 tint;
varying vec3 worldNormal;
varying vec3 worldPosition;

void main()
{
    uv = texcoord;
    tint = color;
    worldNormal = (worldMat * vec4(normal, 0.0)).xyz;
    worldPosition = (worldMat * vec4(position, 1.0)).xyz;
    gl_Position = wvpMat * vec4(position, 1.0);
}
