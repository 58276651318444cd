#version 120
// The maker's logo, flat, faded by the splash's colour factor.
uniform sampler2D pictureSampler;
uniform vec4 ModColor;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(pictureSampler, uv) * ModColor;
}
