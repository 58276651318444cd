#version 120
// Darkens what lies below by the blob's alpha, faded as its owner rises
// (the opacity is at most 1: it exceeds 1 below the nominal height and is
// infinite for a shadow of size 0).
uniform sampler2D blobSampler;
uniform float Opacity;
varying vec2 uv;
varying vec4 tint;

void main()
{
    gl_FragColor = vec4(0.0, 0.0, 0.0, texture2D(blobSampler, uv).a * tint.a * min(Opacity, 1.0));
}
