#version 120
// A unit quad placed by wvpMat into pixels of the chosen resolution, y up
// from the top edge.
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 wvpMat;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;
uniform float xOffset;
uniform float yOffset;
varying vec2 uv;

void main()
{
    uv = texcoord;
    vec4 p = wvpMat * vec4(position, 1.0);
    // Pixels of the chosen resolution, y up from the top edge, into clip space.
    gl_Position = vec4((p.x - xOffset) * invHalfScreenWidth - 1.0, (p.y + yOffset) * invHalfScreenHeight + 1.0,
                       0.0, 1.0);
}
