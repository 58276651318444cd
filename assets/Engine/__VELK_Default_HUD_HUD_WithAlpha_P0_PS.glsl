#version 120
// Glyphs and HUD pictures in colour with their own alpha.
uniform sampler2D elemSampler;
uniform sampler2D modSampler;
uniform vec4 modColor;
varying vec2 uv;
varying vec2 modUv;
varying vec4 tint;

void main()
{
    gl_FragColor = texture2D(elemSampler, uv) * texture2D(modSampler, modUv) * modColor * tint;
}
