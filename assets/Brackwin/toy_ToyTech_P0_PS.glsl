#version 120
// The picture, lit.
uniform sampler2D toySampler;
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
    vec4 picture = texture2D(toySampler, uv);
    float facing = abs(dot(n, toCamera));
    gl_FragColor = vec4(picture.rgb * (0.5 + 0.4 * diffuse + 0.2 * facing), picture.a);
}
