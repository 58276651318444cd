#version 120
// The well darkens with depth below the bed.
uniform sampler2D pocketSampler;
uniform vec4 camPos;
varying vec2 uv;
varying vec4 tint;
varying vec3 worldNormal;
varying vec3 worldPosition;

// The sun stands high over one corner of the table.
const vec3 sunDirection = vec3(0.37, 0.28, 0.886);

void main()
{
    vec3 n = normalize(worldNormal);
    vec3 toCamera = normalize(camPos.xyz - worldPosition);
    float diffuse = max(dot(n, sunDirection), 0.0);
    vec3 base = texture2D(pocketSampler, uv).rgb * tint.rgb;
    float depth = clamp(-worldPosition.z / 5.0, 0.0, 1.0);
    gl_FragColor = vec4(base * (0.5 + 0.5 * diffuse) * (1.0 - 0.8 * depth), 1.0);
}
