#version 120
// Nine slices: the corners keep their size (CornerScale of the panel's
// height), the edges and the middle stretch, the middle repeating
// CenterScale times.
uniform sampler2D elemSampler;
uniform sampler2D modSampler;
uniform vec4 OpacityColor;
uniform vec4 modColor;
uniform float TexSize;
uniform float TexSplit;
uniform float CenterScale;
uniform float AspectRatio;
uniform float CornerScale;
varying vec2 uv;

float Slice(float t, float corner)
{
    if (t < corner)
        return t / corner * TexSplit;
    if (t > 1.0 - corner)
        return 1.0 - (1.0 - t) / corner * TexSplit;
    float middle = (t - corner) / max(1.0 - 2.0 * corner, 0.0001);
    return TexSplit + fract(middle * CenterScale) * (1.0 - 2.0 * TexSplit);
}

void main()
{
    vec2 corner = clamp(vec2(CornerScale / max(AspectRatio, 0.0001), CornerScale), 0.0001, 0.5);
    vec2 t = vec2(Slice(uv.x, corner.x), Slice(uv.y, corner.y));
    t = clamp(t, vec2(0.5 / TexSize), vec2(1.0 - 0.5 / TexSize));
    gl_FragColor = texture2D(elemSampler, t) * texture2D(modSampler, uv) * OpacityColor * modColor;
}
