
// The well darkens with depth below the bed.
uniform sampler2D pocketSampler;

void main()
{
    LightSurface();
    vec3 base = texture2D(pocketSampler, uv).rgb * tint.rgb;
    float depth = clamp(-worldPosition.z / 5.0, 0.0, 1.0);
    gl_FragColor = vec4(base * (0.5 + 0.5 * diffuse) * (1.0 - 0.8 * depth), 1.0);
}
