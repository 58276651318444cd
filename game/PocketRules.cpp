#include "game/PocketRules.h"

#include "app/NAppFrame.h"
#include "app/NAppNames.h"
#include "audio/NAudioMgr.h"
#include "components/NHealthComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NDeleteComponent.h"
#include "entity/NHealthChange.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"
#include "game/CapsuleToy.h"
#include "game/Explosion.h"
#include "game/GameAudio.h"
#include "game/GameCallbackComponents.h"
#include "game/GameFlow.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInstance.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NListLease.h"
#include "physics/NSpatialComponent.h"

namespace
{
bool IsDead(NEntity* entity)
{
    const NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity);
    return deletion != nullptr && deletion->IsDead();
}

// Marks the toy dead and gives its place back to the spawner; false without
// a delete component (the toy then stays).
bool LeavePlay(NEntity* toy, bool permanent)
{
    NDeleteComponent* deletion = GetComponent<NDeleteComponent>(toy);
    if (deletion == nullptr)
        return false;
    deletion->Delete(permanent);
    if (BrackwinApp* app = BrackwinApp::GetInstance())
        ++app->ToysToSpawn();
    return true;
}

Vec3 PositionOf(NEntity* entity)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    return spatial != nullptr ? spatial->GetCurrent().mPosition : Vec3();
}

BrackwinPlayer* Player()
{
    BrackwinApp* app = BrackwinApp::GetInstance();
    return app != nullptr ? DynamicCast<BrackwinPlayer>(app->GetPlayerHandle().Get()) : nullptr;
}

bool StopsNothing(NCollisionInterface* /*self*/, NCollisionInterface* /*other*/)
{
    return false;
}

bool TouchesEverything(NCollisionInterface* /*self*/, NCollisionInterface* /*other*/)
{
    return true;
}

void RadarTouched(NEntity* radar, NCollisionInterface* /*own*/, NCollisionInterface* other,
                  const NCollisionHit* /*hit*/)
{
    if (PocketableComponent* pocketable = Cast<PocketableComponent>(other))
        pocketable->GetCallbacks().InvokeUntilResult(pocketable->GetOwner(), radar);
}

// Spawns the fireball at the bomb and hands it to the game's objects.
void SpawnExplosion(NEntity* bomb)
{
    NEntity* explosion = SpawnGameEntity(FixedName<"Explosion.ndd">(), Explosion::StaticTypeId());
    NSpatialComponent* bombSpatial = GetComponent<NSpatialComponent>(bomb);
    NAppFrame* game = NAppFrame::Get();
    if (explosion == nullptr)
        return;
    // Without a place or an owner it would stand at the origin for good.
    if (bombSpatial == nullptr || game == nullptr ||
        !PlaceGameEntity(explosion, bombSpatial->GetCurrent().mPosition))
    {
        DeleteEntity(explosion);
        return;
    }
    game->AddObject(explosion);
}
} // namespace

void PocketRadar::OnSpawned()
{
    NCollisionComponent* collision = GetComponent<NCollisionComponent>(this);
    if (collision == nullptr)
        return;
    collision->GetTouchHandlers().Add(&RadarTouched);
    if (auto* trigger = DynamicCast<NCollisionInstance>(collision->GetActivePrimitive()))
    {
        // Balls and toys fall through into the pocket; every touch is heard.
        trigger->GetBlockerQueries().Set(&StopsNothing);
        trigger->GetCanTouchQueries().Set(&TouchesEverything);
    }
}

bool ToyPocketed(NEntity* toy, NEntity* /*radar*/)
{
    // A toy is pocketed once, however often its touch is reported.
    if (IsDead(toy))
        return false;
    const Vec3 position = PositionOf(toy);
    PlaySoundAt(FixedName<"Pocket">(), 1.0f, position);
    PlaySoundAt(FixedName<"Ding">(), 1.0f, position);
    LeavePlay(toy, true);

    NHealthComponent* health = Cast<NHealthComponent>(FindObjectByGuid(kHealedEntityGuid));
    if (health == nullptr)
        return false;
    NHealthChange change;
    change.Source = toy->GetHandle();
    change.Amount = 1.0f;
    const CapsuleToy* capsule = Cast<CapsuleToy>(toy);
    switch (capsule != nullptr ? capsule->GetKind() : kToyCherry)
    {
    case kToyCherry: change.Amount = 1.0f; break;
    case kToyStrawberry: change.Amount = health->MaxHealth; break;
    case kToyBomb: change.Amount = 0.0f; break;
    case kToyOneUp:
        change.Amount = 0.0f;
        if (BrackwinPlayer* player = Player())
        {
            if (player->mStrikes > 0)
                --player->mStrikes;
            if (BrackwinApp* app = BrackwinApp::GetInstance())
                app->CancelGameOver();
        }
        break;
    default: break;
    }
    health->Heal(change);
    return false;
}

bool ToyBlasted(NEntity* toy, NEntity* /*bomb*/)
{
    CapsuleToy* capsule = Cast<CapsuleToy>(toy);
    if (capsule == nullptr || IsDead(toy))
        return false;
    if (capsule->GetKind() == kToyBomb)
        ExplodeToy(toy);
    else
        LeavePlay(toy, false);
    return false;
}

void ExplodeToy(NEntity* bomb)
{
    CapsuleToy* toy = Cast<CapsuleToy>(bomb);
    // Pocketed or set off by another blast in the step its own fuse burns out,
    // the bomb has gone already.
    if (IsDead(bomb) || (toy != nullptr && toy->mExploded))
        return;
    if (toy != nullptr)
        toy->mExploded = true;
    LeavePlay(bomb, true);

    NCollisionComponent* collision = GetComponent<NCollisionComponent>(bomb);
    NCollisionInterface* blast = collision != nullptr ? collision->GetPrimitive(FixedName<"BlastRadius">()) : nullptr;
    if (blast != nullptr)
    {
        // A bomb set off by this blast collects its own hits in a list of its own.
        NHitListLease lease;
        NArray<NCollisionHit>& hits = lease.Get();
        OverlapPrimitive(PositionOf(bomb), hits, blast, NCollisionMgr::GetInstance()->GetPrimitiveList(), 0,
                         0xFFFFFFFFu);
        NArray<NEntity*> reached;
        for (uint32_t i = 0; i < hits.GetCount(); ++i)
        {
            auto* primitive = DynamicCast<NCollisionInterface>(hits[i].mPrimitive.Get());
            NEntity* entity = primitive != nullptr ? Cast<NEntity>(GetCollisionPrimitiveOwner(primitive)) : nullptr;
            // An entity whose several primitives overlap the blast is reached once.
            if (entity == nullptr || reached.Contains(entity))
                continue;
            reached.Add(entity);
            if (VolatileComponent* blastable = GetComponent<VolatileComponent>(entity))
                blastable->GetCallbacks().InvokeUntilResult(entity, bomb);
        }
        hits.RemoveAll();
    }

    if (NAppNames* game = NAppNames::Get())
        NAudioMgr::GetInstance()->PlaySoundEx(FixedName<"Quiler">(), game->GetSFXBusId(), false, 0.0f, 0.8f, 0.0f,
                                              0.0f);
    if (BrackwinPlayer* player = Player())
    {
        ++player->mStrikes;
        if (player->mStrikes > 2)
        {
            if (BrackwinApp* app = BrackwinApp::GetInstance())
                app->EnterEndState(kGameOver);
        }
    }
    PlaySoundAt(FixedName<"Explosion">(), 1.0f, PositionOf(bomb));
    SpawnExplosion(bomb);
}
