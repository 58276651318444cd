#version 120
// The vertex colours, times the opacity of the console or the menus.
uniform float BackdropOpacity;
varying vec4 tint;

void main()
{
    gl_FragColor = vec4(tint.rgb, tint.a * BackdropOpacity);
}
