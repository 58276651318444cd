#version 120
// The sky picture as it is.
uniform sampler2D skySampler;
varying vec2 uv;

void main()
{
    gl_FragColor = vec4(texture2D(skySampler, uv).rgb, 1.0);
}
