#version 120
// A soft band behind the item in its selection colour, faded with the menus.
// Only bright colours show much of it: the selected entry (white) stands out,
// plain entries (grey) barely, so the band marks the selection without
// covering the texts.
uniform sampler2D elemSampler;
uniform sampler2D modSampler;
uniform vec4 SelectionColor;
uniform vec4 OpacityColor;
uniform vec4 modColor;
varying vec2 uv;

void main()
{
    float brightness = max(max(SelectionColor.r, SelectionColor.g), SelectionColor.b);
    float strength = 0.35 * brightness * brightness * brightness * brightness;
    vec4 band = texture2D(elemSampler, uv) * texture2D(modSampler, uv) * modColor;
    gl_FragColor = vec4(band.rgb * SelectionColor.rgb * 0.6, band.a * strength * SelectionColor.a) * OpacityColor;
}
