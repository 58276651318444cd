#version 120
// The scene, its hard edges softened (where the diagonal neighbours differ
// much in brightness the pixel leans towards their average), times the
// game's fade.
uniform sampler2D sceneSampler;
uniform vec4 rcpFrame;
uniform float FadeOut;
varying vec2 uv;

float Luma(vec3 colour)
{
    return dot(colour, vec3(0.299, 0.587, 0.114));
}

void main()
{
    vec3 centre = texture2D(sceneSampler, uv).rgb;
    vec3 a = texture2D(sceneSampler, uv + vec2(-rcpFrame.x, rcpFrame.y)).rgb;
    vec3 b = texture2D(sceneSampler, uv + vec2(rcpFrame.x, rcpFrame.y)).rgb;
    vec3 c = texture2D(sceneSampler, uv + vec2(-rcpFrame.x, -rcpFrame.y)).rgb;
    vec3 d = texture2D(sceneSampler, uv + vec2(rcpFrame.x, -rcpFrame.y)).rgb;
    float lo = min(min(Luma(a), Luma(b)), min(Luma(c), Luma(d)));
    float hi = max(max(Luma(a), Luma(b)), max(Luma(c), Luma(d)));
    float edge = smoothstep(0.125, 0.5, hi - lo);
    vec3 colour = mix(centre, (a + b + c + d + centre * 4.0) / 8.0, edge);
    gl_FragColor = vec4(colour * FadeOut, 1.0);
}
