#version 120
// The item's quad in its selection colour, faded with the menus.
uniform sampler2D elemSampler;
uniform sampler2D modSampler;
uniform vec4 SelectionColor;
uniform vec4 OpacityColor;
uniform vec4 modColor;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(elemSampler, uv) * texture2D(modSampler, uv) * SelectionColor * OpacityColor * modColor;
}
