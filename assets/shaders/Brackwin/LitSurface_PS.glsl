#version 120
// What every lit surface of the table's world starts from: the surface as its
// vertex program hands it over, the camera, and the sun, which stands high
// over one corner of the table. main() calls LightSurface first: n is the
// surface's normal, toCamera the way to the camera and diffuse the share of
// the sun's light the surface takes.
uniform vec4 camPos;
varying vec2 uv;
varying vec4 tint;
varying vec3 worldNormal;
varying vec3 worldPosition;

const vec3 sunDirection = vec3(0.37, 0.28, 0.886);
vec3 n;
vec3 toCamera;
float diffuse;

void LightSurface()
{
    n = normalize(worldNormal);
    toCamera = normalize(camPos.xyz - worldPosition);
    diffuse = max(dot(n, sunDirection), 0.0);
}
