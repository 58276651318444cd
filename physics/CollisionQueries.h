#pragma once
// The two collision queries every moving or probing object uses.
//
// SweepPrimitive moves a primitive's centre from one owner position towards
// another through a list of candidate primitives (as a rule the collision
// manager's list): it finds the nearest contact, lets the mover's response
// code decide how the rest of the move goes on (stop, slide, redirect,
// bounce, penetrate) and repeats until the move is used up, ending at the
// fifth blocking contact. It reports every contact in order, then one record
// with the final position; all positions are owner positions. A sweep whose
// positions, or whose mover's size or scale, are not finite numbers moves
// nothing: one record at from, result false (logged once).
//
// OverlapPrimitive lists the candidates that a primitive overlaps while its
// owner stands at a given position.
//
// Flags (kQuery*) and the group mask filter the candidates; a candidate must
// share a group bit with the mask and be enabled. A query given the collision
// manager's own list looks only at the primitives its broad phase finds near
// the query and able to pass its filter, in list order, which gives what a
// walk of the whole list gives.
// Main thread only. The pair test reuses one feature list from query to
// query; a query started from a callback of another gets its own.

#include "core/NArray.h"
#include "core/NVector.h"
#include "physics/NCollisionBounds.h"
#include "physics/NCollisionHit.h"

#include <cstdint>

class NCollisionInterface;

inline constexpr uint32_t kQueryStopAtBlocker = 1;  // no response: the move ends at the first blocking contact
inline constexpr uint32_t kQuerySurfaceNormal = 2;  // respond with mSurfaceNormal instead of mNormal
inline constexpr uint32_t kQueryBlockersOnly = 4;   // of collision-component primitives keep only blockers
inline constexpr int32_t kMaxBlockingContacts = 5;

// hits is emptied first; on return it holds the accepted contacts in the
// order found and then the final record. True when the move met no contact.
bool SweepPrimitive(NCollisionInterface* mover, const Vec3& from, const Vec3& to,
                    const NArray<NCollisionInterface*>& candidates, NArray<NCollisionHit>& hits, uint32_t flags,
                    uint32_t mask);

// hits is emptied first; one record (naming the candidate) per overlap. True
// when there is any.
bool OverlapPrimitive(const Vec3& position, NArray<NCollisionHit>& hits, NCollisionInterface* primitive,
                      const NArray<NCollisionInterface*>& candidates, uint32_t flags, uint32_t mask);

// The filter both queries share: true means the candidate is not tested.
bool SkipCandidate(const NArray<NCollisionHit>& hits, NCollisionInterface* candidate, NCollisionInterface* mover,
                   const NCollisionBounds& moverBounds, uint32_t flags, uint32_t mask);

// Narrow phase of one candidate: builds its features, sweeps start -> end
// against each and makes the nearest accepted contact the new nearest.
void SweepAgainstCandidate(NCollisionInterface* mover, NArray<NCollisionHit>& hits, NCollisionInterface* candidate,
                           const NCollisionBounds& sweptBounds, NCollisionHit& nearest, const Vec3& start,
                           const Vec3& end);

// The response step after a contact: records it and sets where the rest of
// the move runs (start -> end), or done.
void RespondToContact(NArray<NCollisionHit>& hits, NCollisionInterface* mover, int32_t& blockingCount,
                      const NCollisionHit& nearest, Vec3& start, Vec3& end, bool& done, uint32_t flags);

// Runs the candidate's overlap test of primitive at centre and appends what it reports.
void CollectOverlaps(NCollisionInterface* candidate, NArray<NCollisionHit>& hits, NCollisionInterface* primitive,
                     const Vec3& centre);
