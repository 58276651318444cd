#version 120
// The charge picture as it is painted: it always faces the viewer.
uniform sampler2D batterySampler;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(batterySampler, uv);
}
