#version 120
// The grid texture lit by facing the camera, shown where the mask (moved by
// MaskOffset) lets it through.
uniform sampler2D gridSampler;
uniform sampler2D maskSampler;
uniform vec4 camPos;
uniform vec4 MeshModColor;
uniform vec4 MaskOffset;
varying vec2 uv;
varying vec4 tint;
varying vec3 worldNormal;
varying vec3 worldPosition;

void main()
{
    vec3 toCamera = normalize(camPos.xyz - worldPosition);
    float facing = abs(dot(normalize(worldNormal), toCamera));
    vec4 grid = texture2D(gridSampler, uv) * tint * MeshModColor;
    float mask = texture2D(maskSampler, uv + MaskOffset.xy).r;
    gl_FragColor = vec4(grid.rgb * (0.4 + 0.6 * facing), grid.a * mask);
}
