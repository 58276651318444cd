
// Bark, its grain broken up by noise, lit brighter when the ball is near.
uniform sampler2D barkSampler;
uniform sampler2D noiseSampler;
uniform vec4 ballPos;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;

void main()
{
    LightSurface();
    vec3 bark = texture2D(barkSampler, uv).rgb;
    float noise = texture2D(noiseSampler, gl_FragCoord.xy * vec2(invHalfScreenWidth, invHalfScreenHeight) * 4.0).r;
    float near = clamp(1.0 - length(ballPos.xyz - worldPosition) / 40.0, 0.0, 1.0);
    gl_FragColor = vec4(bark * (0.8 + 0.4 * noise) * (0.4 + 0.6 * diffuse + 0.3 * near), 1.0);
}
