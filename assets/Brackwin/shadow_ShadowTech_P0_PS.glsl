#version 120
// Darkens what lies below by the blob's alpha.
uniform sampler2D blobSampler;
varying vec2 uv;
varying vec4 tint;

void main()
{
    gl_FragColor = vec4(0.0, 0.0, 0.0, texture2D(blobSampler, uv).a * tint.a);
}
