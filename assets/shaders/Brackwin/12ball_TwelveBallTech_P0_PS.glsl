
// Polished: the sun's highlight and a rim of sky.
uniform sampler2D ballSampler;

void main()
{
    LightSurface();
    vec3 base = texture2D(ballSampler, uv).rgb;
    vec3 halfway = normalize(sunDirection + toCamera);
    float gloss = pow(max(dot(n, halfway), 0.0), 48.0) * 0.8;
    float rim = pow(1.0 - max(dot(n, toCamera), 0.0), 3.0) * 0.3;
    gl_FragColor = vec4(base * (0.35 + 0.75 * diffuse) + gloss + rim * vec3(0.6, 0.75, 1.0), 1.0);
}
