
// Clear plastic of the capsule's colour: see-through in the middle, bright at
// the edges; Alpha fades the whole shell (the world tree's seed as it grows).
uniform sampler2D shellSampler;
uniform vec4 CapsuleColor;
uniform float Alpha;

void main()
{
    LightSurface();
    vec4 shell = texture2D(shellSampler, uv);
    float edge = pow(1.0 - abs(dot(n, toCamera)), 2.0);
    vec3 halfway = normalize(sunDirection + toCamera);
    float gloss = pow(max(dot(n, halfway), 0.0), 64.0);
    gl_FragColor = vec4(shell.rgb * CapsuleColor.rgb * (0.5 + 0.5 * diffuse) + gloss, clamp(shell.a * (0.25 + 0.75 * edge) + gloss, 0.0, 1.0) * Alpha);
}
