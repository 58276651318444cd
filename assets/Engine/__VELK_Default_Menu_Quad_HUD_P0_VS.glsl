#version 120
// A unit quad placed by wvpMat into the 1024 x 768 menu space (y down), which
// the menu material's half screen sizes and offsets put on the screen.
attribute vec3 position;
attribute vec2 texcoord;
uniform mat4 wvpMat;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;
uniform float xOffset;
uniform float yOffset;
varying vec2 uv;

void main()
{
    uv = texcoord;
    vec4 p = wvpMat * vec4(position, 1.0);
    gl_Position = vec4((p.x - xOffset) * invHalfScreenWidth - 1.0, (yOffset - p.y) * invHalfScreenHeight + 1.0,
                       0.0, 1.0);
}
