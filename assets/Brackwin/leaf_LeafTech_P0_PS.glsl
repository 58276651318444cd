#version 120
// The leaf picture, its shade varied by noise and brightened near the ball.
uniform sampler2D leafSampler;
uniform sampler2D noiseSampler;
uniform vec4 camPos;
uniform vec4 ballPos;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;
varying vec2 uv;
varying vec4 tint;
varying vec3 worldPosition;

void main()
{
    vec4 leaf = texture2D(leafSampler, uv) * tint;
    float noise = texture2D(noiseSampler, gl_FragCoord.xy * vec2(invHalfScreenWidth, invHalfScreenHeight)).r;
    float near = clamp(1.0 - length(ballPos.xyz - worldPosition) / 40.0, 0.0, 1.0);
    float fade = clamp(length(camPos.xyz - worldPosition) / 8.0, 0.0, 1.0);
    gl_FragColor = vec4(leaf.rgb * (0.75 + 0.5 * noise + 0.3 * near), leaf.a * fade);
}
