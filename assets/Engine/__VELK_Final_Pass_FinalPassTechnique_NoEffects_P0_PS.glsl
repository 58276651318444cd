#version 120
// The final texture as it is.
uniform sampler2D finalSampler;
varying vec2 uv;

void main()
{
    gl_FragColor = vec4(texture2D(finalSampler, uv).rgb, 1.0);
}
