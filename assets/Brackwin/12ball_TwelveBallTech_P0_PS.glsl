#version 120
// Polished: the sun's highlight and a rim of sky.
uniform sampler2D ballSampler;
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
    vec3 base = texture2D(ballSampler, uv).rgb;
    vec3 halfway = normalize(sunDirection + toCamera);
    float gloss = pow(max(dot(n, halfway), 0.0), 48.0) * 0.8;
    float rim = pow(1.0 - max(dot(n, toCamera), 0.0), 3.0) * 0.3;
    gl_FragColor = vec4(base * (0.35 + 0.75 * diffuse) + gloss + rim * vec3(0.6, 0.75, 1.0), 1.0);
}
