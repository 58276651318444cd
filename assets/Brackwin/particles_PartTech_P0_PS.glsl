#version 120
// The particle colour is kept dim in the emitter; a puff is its picture
// brightened by it.
uniform sampler2D puffSampler;
varying vec2 uv;
varying vec4 tint;

void main()
{
    vec4 puff = texture2D(puffSampler, uv);
    gl_FragColor = vec4(puff.rgb * min(tint.rgb * 40.0, vec3(1.0)), puff.a * tint.a * 0.8);
}
