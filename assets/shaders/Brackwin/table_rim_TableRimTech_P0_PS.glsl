
// Wood with a highlight of the sun.
uniform sampler2D woodSampler;

void main()
{
    LightSurface();
    vec3 wood = texture2D(woodSampler, uv).rgb * tint.rgb;
    vec3 halfway = normalize(sunDirection + toCamera);
    float gloss = pow(max(dot(n, halfway), 0.0), 24.0) * 0.35;
    gl_FragColor = vec4(wood * (0.4 + 0.7 * diffuse) + gloss, 1.0);
}
