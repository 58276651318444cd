#pragma once
// A script brain. A behaviour set is a list of weighted "Behavior" blocks,
// each a list of steps: the script's "Action" and "Query" entries plus
// "Wait" (a time, a number or a script value) and "BehaviorSet" (a set that
// replaces the current one once the running batch of steps ends). The
// component picks a behaviour by weight (drawn from the entity's, or its
// handler's, random generator named by "RNG"; the first one without a
// generator), runs its steps as game time passes, and picks again when one
// ends. A set whose weights add up to 0 picks nothing.
//
// It also keeps a movement request (direction, jump, distance) for a movement
// controller to read, stays idle until its entity has been in view when
// "SuppressUntilVisible" asks so, and stops for good when its entity dies.
// It follows the physics component: leaving the ground drops the jump
// request, and a wall contact fires its "OnHitWall" (the wall's entity as the
// other entity).
// Short name "AI"; ticks in kFixedStepGroup at priority -50. Main thread only.

#include "core/NArray.h"
#include "core/NTickMgr.h"
#include "core/NVector.h"
#include "entity/NSerialComponent.h"

struct NCollisionHit;

struct NAIBehavior
{
    float Weight = 0.0f;
    float CumulativeChance = -1.0f;
    NDefNode Node; // the whole "Behavior" block: its children are the steps
};

class NAIComponent : public NRTTIClass<NSerialComponent, "NAIComponent">, public NTickable
{
public:
    NAIComponent();

    bool HandleEventNode(const NDefNode& entry, NHandle self, NHandle other) override;
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    // The physics component's unground and hit-wall lists hold only this
    // component's callbacks afterwards.
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // The physics component's callbacks; each gets the moving entity first.
    static void OnUnground(NEntity* entity);
    static void OnPhysicsHitWall(NEntity* entity, const NCollisionHit& hit);

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float dt, uint8_t mask) override;

    void SetMoveAttempt(const Vec3& direction, bool jump, float distance);
    void TurnAround();
    void SetBehaviorByName(NHashedString name);
    void ChooseBehavior();
    // True when the player stands on the side the facing component points
    // to; false without a facing component, a player or spatial components.
    bool IsFacingPlayer() const;
    // Final: nothing runs any more.
    void Die();
    void Update(float step);
    bool IsSuppressed();

    NArray<NAIBehavior> Behaviors;
    int32_t MyBehaviorIndex = -1;
    int32_t MyBehaviorTagIndex = -1; // the next step
    float WaitTime = -1.0f;          // seconds; negative blocks the behaviour
    NDefNode SetNode = NDefNode::GetNull();
    bool bNewSetIncoming = false;
    NDefNode NewSetNode;
    bool bDirtySet = false;
    bool bNeedsReset = false;
    bool bIgnoreHintWalls = false;
    bool bIgnoreAllHintWalls = false;
    Vec3 MoveAttempt;
    bool bJumpAttempt = false;
    float MoveAttemptDist = -1.0f; // -1: no limit
    NHashedString MyRNGName = gNullNameId;
    bool bDead = false;
    bool bSuppressUntilVisible = false;
    bool bHasBeenVisible = false;
    bool bFakingNonSentience = false;

private:
    void AddBehaviorSet(const NDefNode& block);
    void RebuildBehaviors(const NDefNode& set);
    void ComputeChances();
    void RunBehaviorStep(uint32_t behavior, float step);
};
