#pragma once
// Sweeping a point (the mover's shape centre) along a segment S -> E against
// one feature. Every sweep ends with the skin step: the contact fraction is
// pulled back so that the centre stops the collision manager's skin margin
// short of the tangent plane at the contact. On a contact the hit record gets
// a null primitive, the position, the normal and the fraction; the caller
// names the primitive and the feature. A segment of zero length, a segment
// that starts inside a sphere or cylinder or only grazes one (the contact
// normal perpendicular to the move), or one that runs with the front face of
// a triangle or wall never makes contact; NaN input never does. Contacts are
// worked out relative to the segment's start and the feature's corners, so
// they keep their precision far from the origin.

#include "core/NVector.h"

struct NCollisionFeature;
struct NCollisionHit;

// Dispatches on the feature's kind; kFeatureInert and unknown kinds never hit.
bool SweepFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end, NCollisionHit& hit);

bool SweepSphereFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end, NCollisionHit& hit);
// An open cylinder: contacts beyond the planes through its axis ends miss.
bool SweepCylinderFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end,
                          NCollisionHit& hit);
// One-sided; the contact must lie inside the triangle, edges included.
bool SweepTriangleFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end,
                          NCollisionHit& hit);
// A vertical plane of unlimited height through A and B facing normalize(B - A) x up.
bool SweepWallFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end, NCollisionHit& hit);

// Pulls fraction back to where the centre is skin away from the plane through
// contact with normal n (no change when the segment runs along the plane),
// never below 0. True when the fraction is then at most 1.
bool ClampToSkin(const Vec3& n, const Vec3& contact, const Vec3& end, float& fraction, const Vec3& start,
                 float skin);
