#version 120
// The final texture with the player's brightness: Brightness is 2 to the
// power of minus the setting, so a positive setting lifts the dark tones.
uniform sampler2D finalSampler;
uniform float Brightness;
varying vec2 uv;

void main()
{
    vec3 colour = texture2D(finalSampler, uv).rgb;
    gl_FragColor = vec4(pow(max(colour, vec3(0.0)), vec3(Brightness)), 1.0);
}
