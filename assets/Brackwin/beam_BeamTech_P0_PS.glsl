#version 120
// Light streaming up the column, fading at its top and brighter when the
// ball is near; a faint shimmer moves across the screen.
uniform sampler2D beamSampler;
uniform vec4 camPos;
uniform vec4 ballPos;
uniform float AbsTime;
uniform float invHalfScreenWidth;
uniform float invHalfScreenHeight;
uniform mat4 vpMat;
varying vec2 uv;
varying vec3 worldPosition;

void main()
{
    vec4 light = texture2D(beamSampler, vec2(uv.x, uv.y - AbsTime * 0.5));
    float top = 1.0 - clamp(worldPosition.z / 16.0, 0.0, 1.0);
    float near = clamp(1.0 - length(ballPos.xy - worldPosition.xy) / 20.0, 0.0, 1.0);
    float shimmer = 0.85 + 0.15 * sin((gl_FragCoord.x * invHalfScreenWidth + gl_FragCoord.y * invHalfScreenHeight) * 20.0 + AbsTime * 3.0);
    float away = clamp(length(camPos.xyz - worldPosition) / 4.0, 0.0, 1.0);
    gl_FragColor = vec4(light.rgb * shimmer, light.a * top * (0.5 + 0.5 * near) * away);
}
