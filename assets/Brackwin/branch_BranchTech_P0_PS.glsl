#version 120
// Bark, its grain broken up by noise, lit brighter when the ball is near.
uniform sampler2D barkSampler;
uniform sampler2D noiseSampler;
uniform vec4 camPos;
uniform vec4 ballPos;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;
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
    vec3 bark = texture2D(barkSampler, uv).rgb;
    float noise = texture2D(noiseSampler, gl_FragCoord.xy * vec2(invHalfScreenWidth, invHalfScreenHeight) * 4.0).r;
    float near = clamp(1.0 - length(ballPos.xyz - worldPosition) / 40.0, 0.0, 1.0);
    gl_FragColor = vec4(bark * (0.8 + 0.4 * noise) * (0.4 + 0.6 * diffuse + 0.3 * near), 1.0);
}
