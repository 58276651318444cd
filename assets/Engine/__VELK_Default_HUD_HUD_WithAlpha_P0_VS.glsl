#version 120
// Text, glyph and HUD quads in screen units: pixels of the chosen resolution,
// or the units of a game's virtual screen, as the screen parameters give them.
attribute vec3 position;
attribute vec2 texcoord;
attribute vec2 texcoord1;
attribute vec4 color;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;
uniform float xOffset;
uniform float yOffset;
varying vec2 uv;
varying vec2 modUv;
varying vec4 tint;

void main()
{
    uv = texcoord;
    modUv = texcoord1;
    tint = color;
    vec3 p = position;
    // Screen units, y up from the top edge, into clip space.
    gl_Position = vec4((p.x - xOffset) * invHalfScreenWidth - 1.0, (p.y + yOffset) * invHalfScreenHeight + 1.0,
                       0.0, 1.0);
}
