#version 120
// A translucent panel with a light frame a quarter of CornerScale of the
// panel's height thick (as thick across, through AspectRatio), so the frame
// keeps its thickness however the box is stretched.
uniform float AspectRatio;
uniform float CornerScale;
uniform float BackdropOpacity;
varying vec2 uv;

void main()
{
    vec2 frame = vec2(CornerScale / max(AspectRatio, 0.0001), CornerScale) * 0.25;
    vec2 edge = min(uv, 1.0 - uv);
    bool onFrame = edge.x < frame.x || edge.y < frame.y;
    vec4 fill = mix(vec4(0.06, 0.08, 0.16, 0.82), vec4(0.02, 0.03, 0.08, 0.9), uv.y);
    vec4 colour = onFrame ? vec4(0.78, 0.82, 0.94, 0.95) : fill;
    gl_FragColor = vec4(colour.rgb, colour.a * BackdropOpacity);
}
