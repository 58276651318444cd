#version 120
// [Video] BackgroundColor.
uniform vec4 BackdropColor;

void main()
{
    gl_FragColor = BackdropColor;
}
