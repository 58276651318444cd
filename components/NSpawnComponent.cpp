/*
 * Creates entities from a template definition and tracks them by handle. Tick counts SpawnTimer
 * down and calls DoSpawn, which builds the entity and gives it to PostSpawn; AdoptTrapSpawn enters
 * at the same point with an entity made elsewhere. PostSpawn restarts the timer, links and places
 * the entity, records its handle and fires the event, and OnSpawnedEntityDeleted takes the handle
 * out again. Random offsets are drawn from the owner's NRNGComponent, so the order of the draws is
 * part of a reproducible result.
 */
#include "components/NSpawnComponent.h"

#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "components/NAnimComponent.h"
#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "components/NFacingComponent.h"
#include "components/NHandlerComponent.h"
#include "components/NRNGComponent.h"
#include "components/NTagComponent.h"
#include "core/MathUtil.h"
#include "core/NIndexedNames.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/EntitySpawn.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"
#include "physics/NCollisionBox.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionMgr.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"

#include <numbers>

namespace
{
// Compared with the horizontal distance between a spawn point and the camera only.
constexpr float kOffscreenDistance = 136.0f;
// A spawned box moves up by its half height less kBoxLiftBase; every spawn at
// a point is then grounded with a raise of kGroundRaise and a drop of kGroundDrop.
constexpr float kBoxLiftBase = 8.0f;
constexpr float kGroundRaise = 4.0f;
constexpr float kGroundDrop = 12.0f;

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// Rates a spawn point by adding up the weights that apply to it. Parts whose player, camera or
// component is missing add nothing, and a candidate without a spatial component is rated as if it
// stood at the origin.
float Score(NEntity* candidate, const NSpawnWeights& weights)
{
    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(candidate);
    const Vec3 point = spatial != nullptr ? spatial->GetCurrent().mPosition : Vec3();
    NEntity* player = GameplayPlayer();
    const NCameraComponent* cameraComponent = player != nullptr ? GetComponent<NCameraComponent>(player) : nullptr;
    const NCamera* camera = cameraComponent != nullptr ? cameraComponent->GetCamera() : nullptr;
    float score = 0.0f;
    // The pairing is the engine's: off-screen points take the on-screen weight.
    if (camera != nullptr)
        score = std::fabs(point.x - camera->mPosition.x) > kOffscreenDistance ? weights.OnscreenWeight
                                                                               : weights.OffscreenWeight;
    const NFacingComponent* facing = Cast<NFacingComponent>(player);
    const NSpatialComponent* body = Cast<NSpatialComponent>(player);
    if (facing != nullptr && body != nullptr)
    {
        const Vec3 toPoint = point - body->GetCurrent().mPosition;
        // Only the x distance counts: a point 50 units to either side with a DistanceWeight of 2
        // adds 100. A negative weight favours near points.
        score += std::fabs(toPoint.x) * weights.DistanceWeight;
        if (Vec3Dot(toPoint, facing->GetFacingVector()) > 0.0f)
            score += weights.FacingWeight;
        // The test is strict, so a player standing still earns no point the moving weight.
        if (Vec3Dot(toPoint, body->GetCurrent().mVelocity) > 0.0f)
            score += weights.MovingWeight;
    }
    return score;
}

int ComparePoints(NEntity* const* a, NEntity* const* b, void* user)
{
    return CompareSpawnPoints(*a, *b, *static_cast<const NSpawnWeights*>(user));
}
} // namespace

int CompareSpawnPoints(NEntity* a, NEntity* b, const NSpawnWeights& weights)
{
    // Scores are compared as whole numbers: 7.9 and 7.2 both count as 7. The higher score sorts to
    // the front, where PlaceAtSpawnPoint takes its choice.
    const int64_t scoreA = static_cast<int64_t>(Score(a, weights));
    const int64_t scoreB = static_cast<int64_t>(Score(b, weights));
    return scoreA >= scoreB ? -1 : 1;
}

NSpawnComponent::NSpawnComponent() : NTickable(kFixedAndLateGroups)
{
}

void NSpawnComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    ReadBlockName(block, FixedName<"RNG">(), RNGName);
    ReadBlockBool(block, FixedName<"Offscreen">(), bOffscreen);
    static const NHashedString templateId = Key("Template");
    // The block names the template without its extension: "Bat" becomes "Bat.ndd".
    if (block.HasAttribute(templateId))
        Template = block.GetAttribute(templateId) + ".ndd";
    static const NHashedString guidId = Key("GUID");
    if (block.HasAttribute(guidId))
        TemplateGUID = static_cast<uint32_t>(block.GetAttribute(guidId).ToHexInt());
    ReadBlockBool(block, FixedName<"InheritLocation">(), bInheritLocation);
    ReadBlockBool(block, FixedName<"ApplySpawnVel">(), bApplySpawnVel);
    ReadBlockBool(block, FixedName<"Autonomous">(), bAutonomous);
    // The countdown restarts only when the block gives a FirstSpawn; otherwise a later Load leaves
    // the running timer alone.
    if (ReadBlockFloat(block, FixedName<"FirstSpawn">(), FirstSpawn))
        SpawnTimer = FirstSpawn;
    ReadBlockFloat(block, FixedName<"NextSpawn">(), NextSpawn);
    ReadBlockInt(block, FixedName<"MaxSpawn">(), MaxSpawn);
    ReadBlockInt(block, FixedName<"MaxEver">(), MaxEver);
    static const NHashedString nameId = Key("Name");
    ForEachChildNamed(block, FixedName<"Trap">(),
                      [this](const NDefNode& trap) { TrapNames.Add(trap.GetAttribute(nameId).ToHashedString()); });
    ReadBlockName(block, FixedName<"Tag">(), SpawnPointTag);
    ReadBlockBool(block, FixedName<"Active">(), bActive);
    int32_t count = 0;
    if (EZNode::GetInt(block, FixedName<"NumSpawnedHandles">(), count) && count > 0)
    {
        // No more entries than the saved state holds keys for.
        const uint32_t present = block.FindChild(0, FixedName<"EZNode">()).GetAttributes().GetCount();
        // A saved count of 1000 in a state with 12 attributes gives 12 entries, so a damaged count
        // cannot make the array huge.
        const uint32_t n = std::min(static_cast<uint32_t>(count), present);
        SpawnedHandles.SetCount(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // Cleared first, so an entry whose key is missing starts out as a null handle.
            SpawnedHandles[i] = NHandle();
            EZNode::GetHandle(block, IndexedName<"SpawnedHandles[%d]">(static_cast<int32_t>(i)), SpawnedHandles[i]);
        }
    }
    const NDefNode& rules = block.FindChild(0, FixedName<"Rules">());
    if (!rules.IsNull())
    {
        ReadBlockFloat(rules, FixedName<"OffscreenWeight">(), Weights.OffscreenWeight);
        ReadBlockFloat(rules, FixedName<"OnscreenWeight">(), Weights.OnscreenWeight);
        ReadBlockFloat(rules, FixedName<"DistanceWeight">(), Weights.DistanceWeight);
        ReadBlockFloat(rules, FixedName<"FacingWeight">(), Weights.FacingWeight);
        ReadBlockFloat(rules, FixedName<"MovingWeight">(), Weights.MovingWeight);
    }
    ReadBlockFloat(block, FixedName<"Radius">(), Radius);
    ReadBlockFloat(block, FixedName<"VelX">(), VelX);
    ReadBlockFloat(block, FixedName<"VelY">(), VelY);
    ReadBlockFloat(block, FixedName<"VelXRange">(), VelXRange);
    ReadBlockFloat(block, FixedName<"VelYRange">(), VelYRange);
    EZNode::GetInt(block, FixedName<"NumEver">(), NumEver);
    // Read after the "Active" attribute, so the saved value wins when a block holds both.
    EZNode::GetBool(block, FixedName<"bActive">(), bActive);
    int32_t recent = 0;
    // "MRU" gives only the length of the history of used spawn points. The list is filled with
    // null handles that PlaceAtSpawnPoint later replaces; a length of 3 keeps the last three
    // points out of the choice, and 0 or less turns the history off.
    if (ReadBlockInt(block, FixedName<"MRU">(), recent))
    {
        RecentSpawnPoints.RemoveAll();
        const int32_t n = std::clamp(recent, 0, kMaxRecentSpawnPoints);
        for (int32_t i = 0; i < n; ++i)
            RecentSpawnPoints.Add(NHandle());
    }
}

void NSpawnComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    if (NDeleteComponent* deletion = GetComponent<NDeleteComponent>(GetOwner()))
        deletion->GetDeleteListeners().Set(&NSpawnComponent::OnSpawnedEntityDeleted);
}

NHashedString NSpawnComponent::GetComponentName() const
{
    static const NHashedString id = Key("Spawn");
    return id;
}

void NSpawnComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // Only SpawnedHandles is saved; the handles in TransientHandles are left out on purpose of the
    // split made in PostSpawn. The keys have to match the ones Load builds.
    EZNode::SetInt(node, FixedName<"NumSpawnedHandles">(), static_cast<int32_t>(SpawnedHandles.GetCount()));
    for (uint32_t i = 0; i < SpawnedHandles.GetCount(); ++i)
        EZNode::SetHandle(node, IndexedName<"SpawnedHandles[%d]">(static_cast<int32_t>(i)), SpawnedHandles[i]);
    EZNode::SetInt(node, FixedName<"NumEver">(), NumEver);
    EZNode::SetBool(node, FixedName<"bActive">(), bActive);
}

void NSpawnComponent::Tick(float dt, uint8_t mask)
{
    if ((mask & kFixedStepGroup) == 0 || !bActive)
        return;
    // At a limit the step ends before the countdown, so the timer stands still: with 0.5 left it
    // goes on from 0.5 once there is room. A MaxEver below 1 sets no lifetime limit.
    if (static_cast<int64_t>(GetLiveCount()) >= MaxSpawn || (MaxEver >= 1 && NumEver >= MaxEver))
        return;
    SpawnTimer -= dt;
    // Without bAutonomous the timer just runs below 0, which is the state CanSpawn asks for. If
    // DoSpawn makes nothing, the timer is not restarted and the next step tries again.
    if (SpawnTimer <= 0.0f && bAutonomous)
        DoSpawn();
}

bool NSpawnComponent::CanSpawn(int32_t count) const
{
    // With MaxSpawn 5 and 3 alive, a count of 2 fits and 3 does not. The sums are made in 64 bits
    // so that a large count cannot overflow. bActive is not looked at here.
    return SpawnTimer <= 0.0f && static_cast<int64_t>(MaxSpawn) >= static_cast<int64_t>(GetLiveCount()) + count &&
           !(MaxEver > 0 && static_cast<int64_t>(MaxEver) < static_cast<int64_t>(NumEver) + count);
}

NEntity* NSpawnComponent::DoSpawn()
{
    if (Template.IsEmpty())
        return nullptr;
    NDefinitionList definitions;
    definitions.Add(GameplayFilterText(Template).ToHashedString());
    static const NHashedString eventLock = Key("ZV_Event Lock Enemy.ndd");
    const NDefinitionList& own = GetOwner()->GetDefinitionIds();
    // A template that has both a "GUID" and an "AI" block also receives the event lock definition
    // if the spawner carries it. The search starts at index 1, so the spawner's first definition
    // is never passed on.
    if (own.GetCount() >= 2 && DefinitionsHaveBlock(definitions, FixedName<"GUID">()) &&
        DefinitionsHaveBlock(definitions, FixedName<"AI">()))
    {
        for (uint32_t i = 1; i < own.GetCount(); ++i)
        {
            if (own[i] == eventLock)
                definitions.Add(own[i]);
        }
    }
    NEntity* entity = SpawnEntityFromDefinitions<NEntity>(definitions, HandleOf(this), TemplateGUID);
    if (entity != nullptr)
    {
        // Done before PostSpawn, so the application already has the object when "OnSpawned" fires.
        NGameplayAppServices* services = GetGameplayAppServices();
        if (services != nullptr)
            services->AddObject(entity);
        PostSpawn(entity);
    }
    return entity;
}

void NSpawnComponent::AdoptTrapSpawn(NHashedString spawnName, NEntity* entity)
{
    // Names that no "Trap" child listed are ignored, and their entities stay untracked here.
    if (TrapNames.Contains(spawnName))
        PostSpawn(entity);
}

void NSpawnComponent::OnSpawnedEntityDeleted(NEntity* spawner, NEntity* deleted, int32_t, int32_t, int32_t)
{
    NSpawnComponent* spawn = spawner != nullptr ? GetComponent<NSpawnComponent>(spawner) : nullptr;
    if (spawn == nullptr)
        return;
    // Which of the two lists took the handle is not remembered, so it is removed from both.
    NDeleteComponent::RemoveFollower(spawn->SpawnedHandles, HandleOf(deleted));
    NDeleteComponent::RemoveFollower(spawn->TransientHandles, HandleOf(deleted));
}

// Gives two fractions from the owner's generator, or false with nothing drawn when the owner has
// no NRNGComponent.
bool NSpawnComponent::DrawTwo(float& first, float& second)
{
    NRNGComponent* rng = GetComponent<NRNGComponent>(GetOwner());
    if (rng == nullptr)
        return false;
    NMersenneTwister* generator = rng->GetOrCreateRNG(RNGName).Generator;
    // Divides by 2 to the 32nd, so a draw of 2147483648 becomes 0.5.
    first = static_cast<float>(generator->Next() / 4294967296.0);
    second = static_cast<float>(generator->Next() / 4294967296.0);
    return true;
}

Vec2 NSpawnComponent::RandomPointAround(float x, float y)
{
    NRNGComponent* rng = GetComponent<NRNGComponent>(GetOwner());
    if (rng == nullptr)
        return Vec2(x, y);
    NMersenneTwister* generator = rng->GetOrCreateRNG(RNGName).Generator;
    // The first draw is the angle and the second the radius; swapping them would change the points
    // a given seed produces.
    const uint32_t u1 = generator->Next();
    const uint32_t u2 = generator->Next();
    const float angle = static_cast<float>(u1 / 4294967296.0 * 2.0 * std::numbers::pi);
    // The added 1 keeps the fraction above 0 and lets it reach exactly 1, so the largest draw
    // lands on Radius itself. The radius is spread evenly, not the area, so points gather towards
    // the centre.
    const float r = static_cast<float>(Radius * ((static_cast<double>(u2) + 1.0) / 4294967296.0));
    // The sine a quarter turn ahead serves as the cosine: angle 0 gives the point (x + r, y).
    return Vec2(x + r * TableSin(angle + std::numbers::pi_v<float> / 2.0f), y + r * TableSin(angle));
}

Vec2 NSpawnComponent::SpawnVelocity()
{
    Vec2 velocity(VelX, VelY);
    if (const NFacingComponent* facing = GetComponent<NFacingComponent>(GetOwner()))
    {
        // The configured velocity is relative to the spawner's facing: a mirror x of -1 turns a
        // VelX of 100 into -100. The random part is added afterwards and is not mirrored.
        const Vec3 mirror = facing->GetMirrorScale();
        velocity.x *= mirror.x;
        velocity.y *= mirror.y;
    }
    float f1 = 0.0f;
    float f2 = 0.0f;
    if (DrawTwo(f1, f2))
    {
        // The range is the full width of the spread: with VelXRange 40 the change lies between -20
        // and 20, and a draw of 0.75 adds 10.
        velocity.x += (-0.5f + f1) * VelXRange;
        velocity.y += (-0.5f + f2) * VelYRange;
    }
    return velocity;
}

void NSpawnComponent::PostSpawn(NEntity* entity)
{
    if (entity == nullptr)
        return;
    NEntity* spawner = GetOwner();
    // Restarted here and not in Tick, so an adopted trap spawn also puts off the spawner's own
    // next one.
    SpawnTimer = NextSpawn;
    if (NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity))
        NDeleteComponent::AddFollower(spawner, deletion);
    if (NHandlerComponent* handler = GetComponent<NHandlerComponent>(entity))
        handler->SetHandler(HandleOf(spawner));
    const NSpatialComponent* own = GetComponent<NSpatialComponent>(spawner);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    // Either flag sets the velocity, but only bInheritLocation moves the entity.
    if (own != nullptr && spatial != nullptr && (bInheritLocation || bApplySpawnVel))
    {
        NSpatialState& current = spatial->GetCurrent();
        if (bInheritLocation)
        {
            const Vec2 point = RandomPointAround(own->GetCurrent().mPosition.x, own->GetCurrent().mPosition.y);
            // The entity keeps its own z; only x and y come from the spawner.
            current.mPosition = Vec3(point.x, point.y, current.mPosition.z);
        }
        const Vec2 velocity = SpawnVelocity();
        current.mVelocity = Vec3(velocity.x, velocity.y, 0.0f);
        spatial->SnapToCurrent();
    }
    // Runs after the inherited location and overrides it when a point is found, with new random
    // draws for position and velocity.
    if (SpawnPointTag != gNullNameId && spatial != nullptr)
        PlaceAtSpawnPoint(entity);

    const NGUIDComponent* guid = GetComponent<NGUIDComponent>(entity);
    const NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity);
    // An entity counts as transient without a GUID component, or when its GUID is automatic and
    // its deletion is permanent. Its handle goes to the list that Save does not write.
    const bool transient = guid == nullptr || (NGUIDComponent::IsAutomaticGuid(guid->GetGuid()) &&
                                               deletion != nullptr && deletion->IsDeadAndPermanent());
    (transient ? TransientHandles : SpawnedHandles).Add(entity->GetHandle());
    ++NumEver;
    static const NHashedString onSpawned = Key("OnSpawned");
    // Fired last, so listeners find the entity placed, recorded and counted.
    FireEvent(onSpawned, HandleOf(spawner), entity->GetHandle());
}

void NSpawnComponent::PlaceAtSpawnPoint(NEntity* entity)
{
    NArray<NEntity*> candidates;
    CollectEntitiesWithTag(SpawnPointTag, candidates);
    // Walks backwards because RemoveAt shifts the entries behind the removed one, and those have
    // been checked already. The inner loop stops at the first match, since that candidate is gone.
    for (uint32_t i = candidates.GetCount(); i > 0; --i)
    {
        for (const NHandle recent : RecentSpawnPoints)
        {
            if (recent.Get() == candidates[i - 1])
            {
                candidates.RemoveAt(i - 1);
                break;
            }
        }
    }
    // With no tagged point, or all of them in the history, the entity stays where it was.
    if (candidates.GetCount() == 0)
        return;
    QuickSort(candidates.GetItems(), candidates.GetCount(), &ComparePoints, &Weights);
    NEntity* chosen = candidates[0];
    if (RecentSpawnPoints.GetCount() > 0)
    {
        // Shifts from the end so that no entry is overwritten before it is copied: A, B, C with a
        // new D becomes D, A, B. The length stays as Load set it.
        for (uint32_t i = RecentSpawnPoints.GetCount() - 1; i > 0; --i)
            RecentSpawnPoints[i] = RecentSpawnPoints[i - 1];
        RecentSpawnPoints[0] = chosen->GetHandle();
    }
    const NSpatialComponent* point = GetComponent<NSpatialComponent>(chosen);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    if (point == nullptr || spatial == nullptr)
        return;
    NSpatialState& current = spatial->GetCurrent();
    const Vec2 at = RandomPointAround(point->GetCurrent().mPosition.x, point->GetCurrent().mPosition.y);
    current.mPosition = Vec3(at.x, at.y, current.mPosition.z);
    const Vec2 velocity = SpawnVelocity();
    current.mVelocity = Vec3(velocity.x, velocity.y, 0.0f);
    spatial->SnapToCurrent();
    const NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity);
    const NCollisionInterface* primitive = collision != nullptr ? collision->GetActivePrimitive() : nullptr;
    if (const NCollisionBox* box = DynamicCast<NCollisionBox>(primitive))
    {
        // A box with a half height of 20 rises by 12. The position changes after the earlier snap,
        // so the snap is repeated.
        current.mPosition += gUpVector * (std::fabs(Vec3Dot(box->GetHalfExtents(), gUpVector)) - kBoxLiftBase);
        spatial->SnapToCurrent();
    }
    // Comes after the lift, so the search for the ground starts from the raised position.
    NPhysicsComponent::SnapToGround(entity, kGroundRaise, kGroundDrop);
    NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
    const NSpatialComponent* player = Cast<NSpatialComponent>(GameplayPlayer());
    if (facing != nullptr && player != nullptr)
    {
        // Compares the final x, random offset included, with the player's; at equal x the entity
        // faces right.
        const bool playerToTheRight = at.x <= player->GetCurrent().mPosition.x;
        facing->SetDirection(playerToTheRight ? NFacingComponent::kRight : NFacingComponent::kLeft);
    }
}
