#include "components/NSpawnComponent.h"

#include "components/BlockReading.h"
#include "components/BodyAccess.h"
#include "components/GameplayAppServices.h"
#include "components/NAnimComponent.h"
#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "components/NHandlerComponent.h"
#include "components/NRNGComponent.h"
#include "components/NTagComponent.h"
#include "core/MathUtil.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/EngineComponentFactories.h"
#include "entity/EntitySpawn.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"

#include <numbers>

namespace
{
constexpr float kOffscreenDistance = 136.0f;

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

float Score(NEntity* candidate, const NSpawnWeights& weights)
{
    NBodyState point;
    GetBodyState(candidate, NBodyStateKind::kCurrent, point);
    NEntity* player = GameplayPlayer();
    const NCameraComponent* cameraComponent = player != nullptr ? GetComponent<NCameraComponent>(player) : nullptr;
    const NCamera* camera = cameraComponent != nullptr ? cameraComponent->GetCamera() : nullptr;
    float score = 0.0f;
    // The pairing is the engine's: off-screen points take the on-screen weight.
    if (camera != nullptr)
        score = std::fabs(point.Position.x - camera->mPosition.x) > kOffscreenDistance ? weights.OnscreenWeight
                                                                                       : weights.OffscreenWeight;
    Vec3 facing;
    NBodyState body;
    if (player != nullptr && GetFacingVector(player, facing) && GetBodyState(player, NBodyStateKind::kCurrent, body))
    {
        const Vec3 toPoint = point.Position - body.Position;
        score += std::fabs(toPoint.x) * weights.DistanceWeight;
        if (Vec3Dot(toPoint, facing) > 0.0f)
            score += weights.FacingWeight;
        if (Vec3Dot(toPoint, body.Velocity) > 0.0f)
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
    const int64_t scoreA = static_cast<int64_t>(Score(a, weights));
    const int64_t scoreB = static_cast<int64_t>(Score(b, weights));
    return scoreA >= scoreB ? -1 : 1;
}

NSpawnComponent::NSpawnComponent() : NTickable(6)
{
}

void NSpawnComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    ReadBlockName(block, "RNG", RNGName);
    ReadBlockBool(block, "Offscreen", bOffscreen);
    static const NHashedString templateId = Key("Template");
    if (block.HasAttribute(templateId))
        Template = block.GetAttribute(templateId) + ".ndd";
    static const NHashedString guidId = Key("GUID");
    if (block.HasAttribute(guidId))
        TemplateGUID = static_cast<uint32_t>(block.GetAttribute(guidId).ToHexInt());
    ReadBlockBool(block, "InheritLocation", bInheritLocation);
    ReadBlockBool(block, "ApplySpawnVel", bApplySpawnVel);
    ReadBlockBool(block, "Autonomous", bAutonomous);
    if (ReadBlockFloat(block, "FirstSpawn", FirstSpawn))
        SpawnTimer = FirstSpawn;
    ReadBlockFloat(block, "NextSpawn", NextSpawn);
    ReadBlockInt(block, "MaxSpawn", MaxSpawn);
    ReadBlockInt(block, "MaxEver", MaxEver);
    static const NHashedString nameId = Key("Name");
    ForEachChildNamed(block, Key("Trap"), [this](const NDefNode& trap) {
        TrapNames.Add(trap.GetAttribute(nameId).ToHashedString());
    });
    ReadBlockName(block, "Tag", SpawnPointTag);
    ReadBlockBool(block, "Active", bActive);
    int32_t count = 0;
    if (EZNode::GetInt(block, Key("NumSpawnedHandles"), count) && count > 0)
    {
        // No more entries than the saved state holds keys for.
        const uint32_t present = block.FindChild(0, Key("EZNode")).GetAttributes().GetCount();
        const uint32_t n = std::min(static_cast<uint32_t>(count), present);
        SpawnedHandles.SetCount(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            SpawnedHandles[i] = NHandle();
            EZNode::GetHandle(block, IndexedKey("SpawnedHandles[%d]", static_cast<int32_t>(i)), SpawnedHandles[i]);
        }
    }
    const NDefNode& rules = block.FindChild(0, Key("Rules"));
    if (!rules.IsNull())
    {
        ReadBlockFloat(rules, "OffscreenWeight", Weights.OffscreenWeight);
        ReadBlockFloat(rules, "OnscreenWeight", Weights.OnscreenWeight);
        ReadBlockFloat(rules, "DistanceWeight", Weights.DistanceWeight);
        ReadBlockFloat(rules, "FacingWeight", Weights.FacingWeight);
        ReadBlockFloat(rules, "MovingWeight", Weights.MovingWeight);
    }
    ReadBlockFloat(block, "Radius", Radius);
    ReadBlockFloat(block, "VelX", VelX);
    ReadBlockFloat(block, "VelY", VelY);
    ReadBlockFloat(block, "VelXRange", VelXRange);
    ReadBlockFloat(block, "VelYRange", VelYRange);
    EZNode::GetInt(block, Key("NumEver"), NumEver);
    EZNode::GetBool(block, Key("bActive"), bActive);
    int32_t recent = 0;
    if (ReadBlockInt(block, "MRU", recent))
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
    EZNode::SetInt(node, Key("NumSpawnedHandles"), static_cast<int32_t>(SpawnedHandles.GetCount()));
    for (uint32_t i = 0; i < SpawnedHandles.GetCount(); ++i)
        EZNode::SetHandle(node, IndexedKey("SpawnedHandles[%d]", static_cast<int32_t>(i)), SpawnedHandles[i]);
    EZNode::SetInt(node, Key("NumEver"), NumEver);
    EZNode::SetBool(node, Key("bActive"), bActive);
}

void NSpawnComponent::Tick(float dt, uint8_t mask)
{
    if ((mask & 2) == 0 || !bActive)
        return;
    if (static_cast<int64_t>(GetLiveCount()) >= MaxSpawn || (MaxEver >= 1 && NumEver >= MaxEver))
        return;
    SpawnTimer -= dt;
    if (SpawnTimer <= 0.0f && bAutonomous)
        DoSpawn();
}

bool NSpawnComponent::CanSpawn(int32_t count) const
{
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
    if (own.GetCount() >= 2 && DefinitionsHaveBlock(definitions, Key("GUID")) &&
        DefinitionsHaveBlock(definitions, Key("AI")))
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
        const NGameplayAppServices& services = GetGameplayAppServices();
        if (services.addObject != nullptr)
            services.addObject(entity);
        PostSpawn(entity);
    }
    return entity;
}

void NSpawnComponent::AdoptTrapSpawn(NHashedString spawnName, NEntity* entity)
{
    if (TrapNames.Contains(spawnName))
        PostSpawn(entity);
}

void NSpawnComponent::OnSpawnedEntityDeleted(NEntity* spawner, NEntity* deleted, int32_t, int32_t, int32_t)
{
    NSpawnComponent* spawn = spawner != nullptr ? GetComponent<NSpawnComponent>(spawner) : nullptr;
    if (spawn == nullptr)
        return;
    NDeleteComponent::RemoveFollower(spawn->SpawnedHandles, HandleOf(deleted));
    NDeleteComponent::RemoveFollower(spawn->TransientHandles, HandleOf(deleted));
}

bool NSpawnComponent::DrawTwo(float& first, float& second)
{
    NRNGComponent* rng = GetComponent<NRNGComponent>(GetOwner());
    if (rng == nullptr)
        return false;
    NMersenneTwister* generator = rng->GetOrCreateRNG(RNGName).Generator;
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
    const uint32_t u1 = generator->Next();
    const uint32_t u2 = generator->Next();
    const float angle = static_cast<float>(u1 / 4294967296.0 * 2.0 * std::numbers::pi);
    const float r = static_cast<float>(Radius * ((static_cast<double>(u2) + 1.0) / 4294967296.0));
    return Vec2(x + r * TableSin(angle + std::numbers::pi_v<float> / 2.0f), y + r * TableSin(angle));
}

Vec2 NSpawnComponent::SpawnVelocity()
{
    Vec2 velocity(VelX, VelY);
    Vec3 mirror;
    if (GetMirrorScale(GetOwner(), mirror))
    {
        velocity.x *= mirror.x;
        velocity.y *= mirror.y;
    }
    float f1 = 0.0f;
    float f2 = 0.0f;
    if (DrawTwo(f1, f2))
    {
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
    SpawnTimer = NextSpawn;
    if (NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity))
        NDeleteComponent::AddFollower(spawner, deletion);
    if (NHandlerComponent* handler = GetComponent<NHandlerComponent>(entity))
        handler->SetHandler(HandleOf(spawner));
    NBodyState own;
    NBodyState spawned;
    const bool bothHaveBodies = GetBodyState(spawner, NBodyStateKind::kCurrent, own) &&
                                GetBodyState(entity, NBodyStateKind::kCurrent, spawned);
    if (bothHaveBodies && (bInheritLocation || bApplySpawnVel))
    {
        if (bInheritLocation)
        {
            const Vec2 point = RandomPointAround(own.Position.x, own.Position.y);
            SetBodyPosition(entity, Vec3(point.x, point.y, spawned.Position.z));
        }
        const Vec2 velocity = SpawnVelocity();
        SetBodyVelocity(entity, Vec3(velocity.x, velocity.y, 0.0f));
        SnapBody(entity);
    }
    if (SpawnPointTag != gNullNameId && GetBodyState(entity, NBodyStateKind::kCurrent, spawned))
        PlaceAtSpawnPoint(entity);

    const NGUIDComponent* guid = GetComponent<NGUIDComponent>(entity);
    const NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity);
    const bool transient = guid == nullptr || (NGUIDComponent::IsAutomaticGuid(guid->GetGuid()) &&
                                               deletion != nullptr && deletion->IsDeadAndPermanent());
    (transient ? TransientHandles : SpawnedHandles).Add(entity->GetHandle());
    ++NumEver;
    static const NHashedString onSpawned = Key("OnSpawned");
    FireEvent(onSpawned, HandleOf(spawner), entity->GetHandle());
}

void NSpawnComponent::PlaceAtSpawnPoint(NEntity* entity)
{
    NArray<NEntity*> candidates;
    CollectEntitiesWithTag(SpawnPointTag, candidates);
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
    if (candidates.GetCount() == 0)
        return;
    QuickSort(candidates.GetItems(), candidates.GetCount(), &ComparePoints, &Weights);
    NEntity* chosen = candidates[0];
    if (RecentSpawnPoints.GetCount() > 0)
    {
        for (uint32_t i = RecentSpawnPoints.GetCount() - 1; i > 0; --i)
            RecentSpawnPoints[i] = RecentSpawnPoints[i - 1];
        RecentSpawnPoints[0] = chosen->GetHandle();
    }
    NBodyState point;
    NBodyState spawned;
    if (!GetBodyState(chosen, NBodyStateKind::kCurrent, point) ||
        !GetBodyState(entity, NBodyStateKind::kCurrent, spawned))
        return;
    const Vec2 at = RandomPointAround(point.Position.x, point.Position.y);
    SetBodyPosition(entity, Vec3(at.x, at.y, spawned.Position.z));
    const Vec2 velocity = SpawnVelocity();
    SetBodyVelocity(entity, Vec3(velocity.x, velocity.y, 0.0f));
    SnapBody(entity);
    int32_t facing = 0;
    NBodyState player;
    if (GetFacing(entity, facing) && GameplayPlayer() != nullptr &&
        GetBodyState(GameplayPlayer(), NBodyStateKind::kCurrent, player))
        SetFacing(entity, at.x <= player.Position.x ? 2 : 1);
}

NComponent* FindOrCreateSpawnComponent(NEntity* entity)
{
    return FindOrCreateComponent<NSpawnComponent>(entity);
}
