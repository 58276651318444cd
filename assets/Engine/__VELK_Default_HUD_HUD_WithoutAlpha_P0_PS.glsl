#version 120
// An atlas without alpha: its brightness is the coverage.
uniform sampler2D elemSampler;
uniform sampler2D modSampler;
uniform vec4 modColor;
varying vec2 uv;
varying vec2 modUv;
varying vec4 tint;

void main()
{
    vec4 modulation = texture2D(modSampler, modUv) * modColor;
    float coverage = texture2D(elemSampler, uv).r;
    gl_FragColor = vec4(tint.rgb * modulation.rgb, tint.a * modulation.a * coverage);
}
