#version 120
// The maker's logo, flat, faded in and out by the splash's colour factor.
uniform sampler2D pictureSampler;
uniform vec4 ModColor;
varying vec2 uv;

void main()
{
    vec4 picture = texture2D(pictureSampler, uv);
    gl_FragColor = vec4(picture.rgb * ModColor.rgb, picture.a * ModColor.a * ModColor.r);
}
