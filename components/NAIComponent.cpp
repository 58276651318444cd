/*
 * Runs an entity's behaviours as timed steps and keeps its movement request. Load gathers the sets
 * of the block into SetNode, RebuildBehaviors turns a set into the Behaviors list, ChooseBehavior
 * draws an entry, and Update, on the fixed step, hands the time to RunBehaviorStep.
 * MyBehaviorIndex, MyBehaviorTagIndex and WaitTime together mark the place in the list; rebuilding
 * the list sets all three to -1, so a behaviour must be chosen again before a step can run. A step
 * that brings a new set only notes it, and RunBehaviorStep swaps it in after that step has
 * returned.
 */
#include "components/NAIComponent.h"

#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "components/NAnimComponent.h"
#include "components/NCamera.h"
#include "components/NFacingComponent.h"
#include "components/NHandlerComponent.h"
#include "components/NHealthComponent.h"
#include "components/NRNGComponent.h"
#include "core/NMersenneTwister.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/NDatum.h"
#include "entity/ScriptValue.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionInterface.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"

namespace
{
NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// The world bounds of the entity's active primitive at position; false without one.
bool GetPrimitiveWorldBounds(NEntity* entity, const Vec3& position, NCollisionBounds& out)
{
    const NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity);
    const NCollisionInterface* primitive = collision != nullptr ? collision->GetActivePrimitive() : nullptr;
    if (primitive == nullptr)
        return false;
    // Start and end are the same point, so the sweep has no length and gives the bounds at
    // position.
    primitive->GetSweptBounds(out, position, position, 0);
    return true;
}
} // namespace

NAIComponent::NAIComponent() : NTickable(kFixedAndLateGroups)
{
    mTickPriority = -50;
}

// The base class gets the entry first, and only one it doesn't handle is compared with the two
// names here. False tells the caller that nobody knew the entry.
bool NAIComponent::HandleEventNode(const NDefNode& entry, NHandle self, NHandle other)
{
    if (NSerialComponent::HandleEventNode(entry, self, other))
        return true;
    static const NHashedString waitId = Key("Wait");
    static const NHashedString setId = Key("BehaviorSet");
    if (entry.GetName() == waitId)
    {
        NDatum value;
        // Evaluated each time the step runs, so a script value can give another time on each pass.
        // A result of 0 lets the next step run in the same tick; a negative one keeps the loop of
        // RunBehaviorStep from going on.
        EvaluateScriptValue(self, other, entry.GetAttribute(FixedName<"Time">()), value);
        WaitTime = value.AsFloat();
        return true;
    }
    if (entry.GetName() == setId)
    {
        // Only noted here. This call usually comes from the behaviour being run, and
        // RunBehaviorStep makes the swap once the call is over.
        bNewSetIncoming = true;
        NewSetNode = entry;
        return true;
    }
    return false;
}

void NAIComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    ReadBlockName(block, FixedName<"RNG">(), MyRNGName);
    // Must come before the saved position is read: each set added goes through RebuildBehaviors,
    // which puts the indices and WaitTime back to -1.
    ForEachChildNamed(block, FixedName<"BehaviorSet">(), [this](const NDefNode& set) { AddBehaviorSet(set); });
    EZNode::GetInt(block, FixedName<"ActiveSet.MyBehaviorIndex">(), MyBehaviorIndex);
    EZNode::GetInt(block, FixedName<"ActiveSet.MyBehaviorTagIndex">(), MyBehaviorTagIndex);
    EZNode::GetFloat(block, FixedName<"ActiveSet.WaitTime">(), WaitTime);
    EZNode::GetVec3(block, FixedName<"MoveAttempt">(), MoveAttempt);
    EZNode::GetBool(block, FixedName<"bJumpAttempt">(), bJumpAttempt);
    EZNode::GetFloat(block, FixedName<"MoveAttemptDist">(), MoveAttemptDist);
    ReadBlockBool(block, FixedName<"IgnoreHintWalls">(), bIgnoreHintWalls);
    ReadBlockBool(block, FixedName<"IgnoreAllHintWalls">(), bIgnoreAllHintWalls);
    ReadBlockBool(block, FixedName<"SuppressUntilVisible">(), bSuppressUntilVisible);
    EZNode::GetBool(block, FixedName<"bNewSetIncoming">(), bNewSetIncoming);
    const NDefNode& saved = block.FindChild(0, FixedName<"NewSetNode">());
    // Save wraps the pending set in a "NewSetNode" child, so the set itself is that child's first
    // child.
    if (!saved.IsNull() && saved.GetChildCount() > 0)
        NewSetNode = saved.GetChild(0);
    EZNode::GetBool(block, FixedName<"bDirtySet">(), bDirtySet);
    EZNode::GetBool(block, FixedName<"bNeedsReset">(), bNeedsReset);
    // Read after the block's own "IgnoreHintWalls", so that a saved value has the last word.
    EZNode::GetBool(block, FixedName<"bIgnoreHintWalls">(), bIgnoreHintWalls);
    EZNode::GetBool(block, FixedName<"bIgnoreAllHintWalls">(), bIgnoreAllHintWalls);
    EZNode::GetVec3(block, FixedName<"MoveAttempt">(), MoveAttempt);
    EZNode::GetBool(block, FixedName<"bJumpAttempt">(), bJumpAttempt);
    EZNode::GetFloat(block, FixedName<"MoveAttemptDist">(), MoveAttemptDist);
    EZNode::GetName(block, FixedName<"MyRNGName">(), MyRNGName);
    EZNode::GetBool(block, FixedName<"bDead">(), bDead);
    EZNode::GetBool(block, FixedName<"bHasBeenVisible">(), bHasBeenVisible);
    EZNode::GetBool(block, FixedName<"bFakingNonSentience">(), bFakingNonSentience);
}

void NAIComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(GetOwner()))
    {
        // The callbacks are static and look the component up from the entity they are given, so
        // the physics component holds no pointer to this one.
        physics->mUngroundCallbacks.Set(&OnUnground);
        physics->mHitWallCallbacks.Set(&OnPhysicsHitWall);
    }
}

void NAIComponent::OnUnground(NEntity* entity)
{
    if (NAIComponent* ai = GetComponent<NAIComponent>(entity))
        ai->bJumpAttempt = false;
}

void NAIComponent::OnPhysicsHitWall(NEntity* entity, const NCollisionHit& hit)
{
    static const NHashedString onHitWall = Key("OnHitWall");
    if (NAIComponent* ai = GetComponent<NAIComponent>(entity))
        ai->FireEvent(onHitWall, HandleOf(entity), HandleOf(Cast<NEntity>(hit.mPrimitive.Get())));
}

NHashedString NAIComponent::GetComponentName() const
{
    static const NHashedString id = Key("AI");
    return id;
}

void NAIComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    EZNode::SetInt(node, FixedName<"ActiveSet.MyBehaviorIndex">(), MyBehaviorIndex);
    EZNode::SetInt(node, FixedName<"ActiveSet.MyBehaviorTagIndex">(), MyBehaviorTagIndex);
    EZNode::SetFloat(node, FixedName<"ActiveSet.WaitTime">(), WaitTime);
    EZNode::SetVec3(node, FixedName<"MoveAttempt">(), MoveAttempt);
    EZNode::SetBool(node, FixedName<"bJumpAttempt">(), bJumpAttempt);
    EZNode::SetFloat(node, FixedName<"MoveAttemptDist">(), MoveAttemptDist);
    EZNode::SetBool(node, FixedName<"bNewSetIncoming">(), bNewSetIncoming);
    // Added as a child instead of merged, so the set keeps its own name and attributes; Load
    // unwraps it again.
    node.FindOrAddChild(FixedName<"NewSetNode">()).AddChild(NewSetNode);
    EZNode::SetBool(node, FixedName<"bDirtySet">(), bDirtySet);
    EZNode::SetBool(node, FixedName<"bNeedsReset">(), bNeedsReset);
    EZNode::SetBool(node, FixedName<"bIgnoreHintWalls">(), bIgnoreHintWalls);
    EZNode::SetBool(node, FixedName<"bIgnoreAllHintWalls">(), bIgnoreAllHintWalls);
    EZNode::SetName(node, FixedName<"MyRNGName">(), MyRNGName);
    EZNode::SetBool(node, FixedName<"bDead">(), bDead);
    EZNode::SetBool(node, FixedName<"bHasBeenVisible">(), bHasBeenVisible);
    EZNode::SetBool(node, FixedName<"bFakingNonSentience">(), bFakingNonSentience);
}

void NAIComponent::Tick(float dt, uint8_t mask)
{
    if ((mask & kFixedStepGroup) != 0)
        Update(dt);
}

void NAIComponent::LateTick(float /*dt*/, uint8_t mask)
{
    // A limit of 0 or less means the request has none: it stands until something replaces it.
    if ((mask & kFixedStepGroup) == 0 || MoveAttemptDist <= 0.0f)
        return;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(GetOwner());
    if (spatial == nullptr)
        return;
    const Vec3 moved = spatial->GetCurrent().mPosition - spatial->GetPrevious().mPosition;
    // The limit is spent by the movement that really happened in this step, not by the movement
    // asked for, so a blocked entity keeps its request. A length has no sign, so being pushed
    // backwards spends distance too. With 0.5 left and 0.75 covered the result is -0.25, and the
    // request is cleared.
    MoveAttemptDist -= Vec3Length(Vec3Project(MoveAttempt, moved));
    if (MoveAttemptDist <= 0.0f)
        SetMoveAttempt(Vec3(), false, -1.0f);
}

// Replaces the whole request at once; nothing of an earlier one is kept. LateTick counts down a
// distance above 0, and -1 stands for no limit.
void NAIComponent::SetMoveAttempt(const Vec3& direction, bool jump, float distance)
{
    MoveAttempt = direction;
    bJumpAttempt = jump;
    MoveAttemptDist = distance;
}

void NAIComponent::TurnAround()
{
    NFacingComponent* facing = GetComponent<NFacingComponent>(GetOwner());
    if (facing == nullptr)
        return;
    const int32_t direction = facing->GetDirection();
    // Other directions have no flip here and stay as they are, but the request below is still
    // aimed along the facing vector.
    if (direction == NFacingComponent::kLeft || direction == NFacingComponent::kRight)
        facing->SetDirection(NFacingComponent::GetOppositeDirection(direction));
    // Keeps the strength of the request and changes only its direction: (3, 0, 0) with a facing
    // vector of (-1, 0, 0) becomes (-3, 0, 0), and a zero request stays zero.
    MoveAttempt = facing->GetFacingVector() * Vec3Length(MoveAttempt);
}

bool NAIComponent::IsFacingPlayer() const
{
    NEntity* entity = GetOwner();
    NEntity* player = GameplayPlayer();
    const NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
    const NSpatialComponent* own = GetComponent<NSpatialComponent>(entity);
    const NSpatialComponent* other = Cast<NSpatialComponent>(player);
    if (facing == nullptr || own == nullptr || other == nullptr)
        return false;
    // The sign of the dot product tells the side. With the entity at x 10, the player at x 4 and a
    // facing vector of (-1, 0, 0) it is 6, so true. A player straight above gives 0, which also
    // counts as facing.
    return Vec3Dot(other->GetCurrent().mPosition - own->GetCurrent().mPosition, facing->GetFacingVector()) >= 0.0f;
}

// May be called by a step that is still running. Behaviors and the indices are therefore left
// alone; bDead stops the loop in RunBehaviorStep, and makes IsSuppressed hold back later updates.
// Dropping the pending set keeps it from being swapped in afterwards.
void NAIComponent::Die()
{
    MoveAttempt = Vec3();
    MoveAttemptDist = -1.0f;
    bJumpAttempt = false;
    SetNode = NDefNode::GetNull();
    NewSetNode = NDefNode();
    bNewSetIncoming = false;
    bDirtySet = false;
    bNeedsReset = false;
    bDead = true;
}

// Joins several sets into one list: the first is taken whole and later ones add their children, so
// sets of 2 and 3 behaviours give 5 to draw from. An empty set is ignored.
void NAIComponent::AddBehaviorSet(const NDefNode& block)
{
    if (block.IsNull() || block.GetChildCount() == 0)
        return;
    if (SetNode.IsNull())
    {
        SetNode = block;
    }
    else
    {
        for (const NDefNode& child : block.GetChildren())
            SetNode.AddChild(child);
    }
    RebuildBehaviors(SetNode);
}

void NAIComponent::RebuildBehaviors(const NDefNode& set)
{
    Behaviors.RemoveAll();
    // With no index and a negative WaitTime, the next Update goes straight to ChooseBehavior.
    MyBehaviorIndex = -1;
    MyBehaviorTagIndex = -1;
    WaitTime = -1.0f;
    // A copy: set may be NewSetNode, which the caller empties afterwards.
    const NDefNode source = set;
    ForEachChildNamed(source, FixedName<"Behavior">(), [this](const NDefNode& node) {
        NAIBehavior behavior;
        ReadBlockFloat(node, FixedName<"Weight">(), behavior.Weight);
        behavior.Node = node;
        Behaviors.Add(behavior);
    });
}

// Turns the weights into rising limits between 0 and 1 for one draw to be compared with. Weights
// 1, 1 and 2 give 0.25, 0.5 and 1, so a draw of 0.3 picks the second.
void NAIComponent::ComputeChances()
{
    float sum = 0.0f;
    for (const NAIBehavior& behavior : Behaviors)
        sum += behavior.Weight;
    // Weights adding up to 0 leave every chance below any draw: nothing is picked.
    float running = 0.0f;
    for (NAIBehavior& behavior : Behaviors)
    {
        // Adds in the same order as the sum above, so the last limit comes out as 1 and even a
        // draw that rounds up to 1 finds an entry.
        running += behavior.Weight;
        behavior.CumulativeChance = sum != 0.0f ? running / sum : -1.0f;
    }
}

void NAIComponent::ChooseBehavior()
{
    // Notices a behaviour that is used up: one of 3 steps is done when MyBehaviorTagIndex reaches
    // 3. It also catches an index past the end of the list, and that test must come first because
    // the next one reads the entry.
    if (!bNeedsReset && MyBehaviorIndex >= 0 &&
        (MyBehaviorIndex >= static_cast<int32_t>(Behaviors.GetCount()) ||
         MyBehaviorTagIndex >= static_cast<int32_t>(Behaviors[static_cast<uint32_t>(MyBehaviorIndex)].Node.GetChildCount())))
        bNeedsReset = true;
    // bDirtySet marks a list that was built from a replacement set. SetNode still holds the joined
    // set of the block, from which the list can be built again.
    if (bNeedsReset && bDirtySet)
    {
        bNeedsReset = false;
        bDirtySet = false;
        RebuildBehaviors(SetNode);
    }
    ComputeChances();
    float r = 0.0f;
    NEntity* entity = GetOwner();
    NRNGComponent* rng = GetComponent<NRNGComponent>(entity);
    // The entity's own generator comes first, then its handler's. Without either, r stays 0 and
    // the first entry with a limit of at least 0 is taken.
    if (rng == nullptr)
    {
        if (const NHandlerComponent* handler = GetComponent<NHandlerComponent>(entity))
            rng = Cast<NRNGComponent>(handler->MyHandler);
    }
    // The divisor is 2 to the power of 32, so a 32-bit draw lands between 0 and 1: 1073741824
    // gives 0.25.
    if (rng != nullptr)
        r = static_cast<float>(rng->GetOrCreateRNG(MyRNGName).Generator->Next() / 4294967296.0);
    // Stays -1 when no limit reaches r, as with weights that add up to 0.
    MyBehaviorIndex = -1;
    for (uint32_t i = 0; i < Behaviors.GetCount(); ++i)
    {
        if (Behaviors[i].CumulativeChance >= r)
        {
            MyBehaviorIndex = static_cast<int32_t>(i);
            break;
        }
    }
    MyBehaviorTagIndex = 0;
    // Lets the first step run at the next Update. When nothing was picked, Update takes its step
    // off this 0, gets a negative time and draws again.
    WaitTime = 0.0f;
}

// Looks for the name in the list as it stands after a possible rebuild, which has to come first
// because the index found refers to that list. When names repeat, the first match is taken.
void NAIComponent::SetBehaviorByName(NHashedString name)
{
    if (bNeedsReset && bDirtySet)
    {
        bNeedsReset = false;
        bDirtySet = false;
        RebuildBehaviors(SetNode);
    }
    ComputeChances();
    static const NHashedString nameId = Key("Name");
    for (uint32_t i = 0; i < Behaviors.GetCount(); ++i)
    {
        if (Behaviors[i].Node.GetAttribute(nameId).ToHashedString() == name)
        {
            MyBehaviorIndex = static_cast<int32_t>(i);
            MyBehaviorTagIndex = 0;
            WaitTime = 0.0f;
            return;
        }
    }
    // An unknown name isn't an error: it falls back to the weighted draw.
    ChooseBehavior();
}

void NAIComponent::Update(float step)
{
    // Nothing counts down while suppressed, so a wait goes on afterwards where it stopped.
    if (IsSuppressed())
        return;
    if (MyBehaviorIndex >= 0 && MyBehaviorIndex < static_cast<int32_t>(Behaviors.GetCount()))
    {
        RunBehaviorStep(static_cast<uint32_t>(MyBehaviorIndex), step);
        return;
    }
    // Reached only without a behaviour to run; WaitTime is then the delay before the next draw.
    if (WaitTime >= 0.0f)
        WaitTime -= step;
    if (WaitTime < 0.0f)
        ChooseBehavior();
}

// Spends the time of one tick on the current behaviour. Steps with a wait of 0 run one after
// another in the same tick, while a WaitTime of 0.5 against a step of 0.1 runs nothing and leaves
// 0.4.
void NAIComponent::RunBehaviorStep(uint32_t behavior, float step)
{
    float remaining = step;
    const NHandle self = HandleOf(GetOwner());
    while (!bDead && remaining > 0.0f && WaitTime >= 0.0f)
    {
        if (WaitTime > remaining)
        {
            WaitTime -= remaining;
            break;
        }
        remaining -= WaitTime;
        // The list may be rebuilt by the step just run: look it up anew.
        if (behavior >= Behaviors.GetCount() ||
            MyBehaviorTagIndex >= static_cast<int32_t>(Behaviors[behavior].Node.GetChildCount()))
        {
            // The steps have run out. The behaviour chosen here starts with the next tick, because
            // the loop ends.
            bNeedsReset = true;
            ChooseBehavior();
            break;
        }
        // A copy: the step may replace the behaviour list.
        const NDefNode entry = Behaviors[behavior].Node.GetChild(static_cast<uint32_t>(MyBehaviorTagIndex));
        HandleEventNode(entry, self, NHandle());
        ++MyBehaviorTagIndex;
        // The remaining steps of the old behaviour are dropped in favour of the new set.
        if (bNewSetIncoming)
            break;
        if (bDead)
            return;
    }
    if (bNewSetIncoming)
    {
        bNewSetIncoming = false;
        bDirtySet = true;
        // The order matters: the list is built while NewSetNode still holds the set, and the
        // choice comes last because rebuilding leaves no index.
        RebuildBehaviors(NewSetNode);
        NewSetNode = NDefNode();
        ChooseBehavior();
    }
}

bool NAIComponent::IsSuppressed()
{
    NEntity* entity = GetOwner();
    if (bDead)
        return true;
    const NHealthComponent* health = NHealthComponent::ResolveDamageReceiver(GetComponent<NHealthComponent>(entity));
    if (health != nullptr && health->IsDead())
        return true;
    if (!bSuppressUntilVisible || bHasBeenVisible)
        return false;
    NCamera* camera = GameplayCamera();
    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    // Without a camera or a position nothing can be tested, so the entity goes on waiting.
    if (camera == nullptr || spatial == nullptr)
        return true;
    const Vec3& position = spatial->GetCurrent().mPosition;
    float view[4];
    camera->GetOrthoBounds(view); // bottom, top, left, right
    const auto outside = [&view](float minX, float maxX, float minY, float maxY) {
        // Strict comparisons: a box that just touches the edge of the view counts as inside.
        return maxX < view[2] || minX > view[3] || maxY < view[0] || minY > view[1];
    };
    bool primitiveOutside = false;
    NCollisionBounds bounds;
    if (GetPrimitiveWorldBounds(entity, position, bounds))
        primitiveOutside = outside(bounds.mMin.x, bounds.mMax.x, bounds.mMin.y, bounds.mMax.y);
    bool frameOutside = false;
    if (const NAnimComponent* anim = GetComponent<NAnimComponent>(entity))
    {
        const NMatrix frame = anim->GetFrameTransform();
        // GetFrameTransform puts the offset in m[12] and m[13] and the size in m[0] and m[5]. A
        // position of 100, an offset of 4 and a width of 32 give a centre of 104 and a box from 88
        // to 120.
        const float centreX = position.x + frame.m[12];
        const float centreY = position.y + frame.m[13];
        const float halfX = frame.m[0] / 2.0f;
        const float halfY = frame.m[5] / 2.0f;
        frameOutside = outside(centreX - halfX, centreX + halfX, centreY - halfY, centreY + halfY);
    }
    // Both boxes must be outside. A box that doesn't exist leaves its flag false, so an entity
    // without an active primitive or without an animation component counts as seen at once.
    if (primitiveOutside && frameOutside)
        return true;
    // Kept for good and saved: leaving the view later doesn't suppress the entity again.
    bHasBeenVisible = true;
    return false;
}
