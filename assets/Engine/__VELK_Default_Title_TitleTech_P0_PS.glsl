#version 120
// A menu picture (the title, the brightness calibration), faded with the menus.
uniform sampler2D pictureSampler;
uniform vec4 OpacityColor;
varying vec2 uv;

void main()
{
    gl_FragColor = texture2D(pictureSampler, uv) * OpacityColor;
}
