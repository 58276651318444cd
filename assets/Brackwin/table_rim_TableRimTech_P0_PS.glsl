#version 120
// Wood with a highlight of the sun.
uniform sampler2D woodSampler;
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
    vec3 wood = texture2D(woodSampler, uv).rgb * tint.rgb;
    vec3 halfway = normalize(sunDirection + toCamera);
    float gloss = pow(max(dot(n, halfway), 0.0), 24.0) * 0.35;
    gl_FragColor = vec4(wood * (0.4 + 0.7 * diffuse) + gloss, 1.0);
}
