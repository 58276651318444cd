#version 120
// Fire: the picture tinted by the particle colour and added.
uniform sampler2D fireSampler;
varying vec2 uv;
varying vec4 tint;

void main()
{
    vec4 fire = texture2D(fireSampler, uv);
    gl_FragColor = vec4(fire.rgb * tint.rgb, fire.a * tint.a);
}
