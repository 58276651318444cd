#version 120
// The maker's logo, flat, added over the picture and faded by the splash's
// colour factor (black adds nothing).
uniform sampler2D pictureSampler;
uniform vec4 ModColor;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(pictureSampler, uv) * ModColor;
}
