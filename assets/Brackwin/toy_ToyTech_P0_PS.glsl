#version 120
// The toy's picture as it is painted: it always faces the viewer.
uniform sampler2D toySampler;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(toySampler, uv);
}
