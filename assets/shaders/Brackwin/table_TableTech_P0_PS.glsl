
// Cloth lit by the sun and the sky; the overlay adds the markings and
// darkens the cloth towards the cushions.
uniform sampler2D clothSampler;
uniform sampler2D overlaySampler;

void main()
{
    LightSurface();
    vec3 cloth = texture2D(clothSampler, uv).rgb;
    // The overlay spans 105 x 52.5 inches of the table: uv is -0.1 of the
    // position. Its colour is premultiplied; its alpha is the cloth's share.
    vec4 overlay = texture2D(overlaySampler, uv * vec2(1.0 / 10.5, 1.0 / 5.25) + 0.5);
    vec3 base = cloth * overlay.a + overlay.rgb;
    float sheen = pow(1.0 - abs(dot(n, toCamera)), 3.0) * 0.15;
    gl_FragColor = vec4(base * tint.rgb * (0.45 + 0.65 * diffuse) + sheen, 1.0);
}
