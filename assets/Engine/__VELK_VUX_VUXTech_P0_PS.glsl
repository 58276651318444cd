#version 120
// The maker's logo, flat.
uniform sampler2D pictureSampler;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(pictureSampler, uv);
}
