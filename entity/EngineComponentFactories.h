#pragma once
// The engine's component classes that live in higher libraries (collision and
// physics, gameplay components, user interface), as far as this library
// reaches them: one creator per registered class, each defined beside its
// class and returning the entity's component of that class, found or made
// (FindOrCreateComponent<T>), and the few operations the entity layer calls
// on those classes. Programs link those libraries together with this one.

class NComponent;
class NEntity;
class NHashedString;
template <typename T>
class NArray;

// physics/
NComponent* FindOrCreateCollisionComponent(NEntity* entity);
NComponent* FindOrCreatePhysicsComponent(NEntity* entity);
NComponent* FindOrCreateSpatialComponent(NEntity* entity);
NComponent* FindOrCreatePlayerControllerComponent(NEntity* entity);

// components/
NComponent* FindOrCreateAIComponent(NEntity* entity);
NComponent* FindOrCreateAllegianceComponent(NEntity* entity);
NComponent* FindOrCreateAnimComponent(NEntity* entity);
NComponent* FindOrCreateAttachmentComponent(NEntity* entity);
NComponent* FindOrCreateAudioComponent(NEntity* entity);
NComponent* FindOrCreateBasingComponent(NEntity* entity);
NComponent* FindOrCreateCameraComponent(NEntity* entity);
NComponent* FindOrCreateCheckpointComponent(NEntity* entity);
NComponent* FindOrCreateCollectComponent(NEntity* entity);
NComponent* FindOrCreateEarlyBuildComponent(NEntity* entity);
NComponent* FindOrCreateFacingComponent(NEntity* entity);
NComponent* FindOrCreateFrobComponent(NEntity* entity);
NComponent* FindOrCreateGodModeComponent(NEntity* entity);
NComponent* FindOrCreateHandlerComponent(NEntity* entity);
NComponent* FindOrCreateHealthComponent(NEntity* entity);
NComponent* FindOrCreateInventoryComponent(NEntity* entity);
NComponent* FindOrCreateLifetimeComponent(NEntity* entity);
NComponent* FindOrCreateLocProxyComponent(NEntity* entity);
NComponent* FindOrCreateManaComponent(NEntity* entity);
NComponent* FindOrCreateMeleeComponent(NEntity* entity);
NComponent* FindOrCreateNameComponent(NEntity* entity);
NComponent* FindOrCreatePickupComponent(NEntity* entity);
NComponent* FindOrCreatePopupComponent(NEntity* entity);
NComponent* FindOrCreatePostureComponent(NEntity* entity);
NComponent* FindOrCreatePusherComponent(NEntity* entity);
NComponent* FindOrCreateRespawnComponent(NEntity* entity);
NComponent* FindOrCreateRNGComponent(NEntity* entity);
NComponent* FindOrCreateShadowComponent(NEntity* entity);
NComponent* FindOrCreateShieldComponent(NEntity* entity);
NComponent* FindOrCreateSpawnComponent(NEntity* entity);
NComponent* FindOrCreateSPIComponent(NEntity* entity);
NComponent* FindOrCreateSurfaceOverrideComponent(NEntity* entity);
NComponent* FindOrCreateSpriteComponent(NEntity* entity);
NComponent* FindOrCreateTagComponent(NEntity* entity);
NComponent* FindOrCreateTimerComponent(NEntity* entity);
NComponent* FindOrCreateWalkComponent(NEntity* entity);

// ui/
NComponent* FindOrCreateDialogConsumerComponent(NEntity* entity);
NComponent* FindOrCreateDialogProviderComponent(NEntity* entity);
NEntity* CreatePlainEntity();
NEntity* CreateDialogBackdrop();
NEntity* CreatePopupBackdrop();
NEntity* CreateDepthBackdrop();

// Marking an entity dead: its collision component disables all its
// primitives; its basing component drops its riders and leaves its base.
void DisableEntityCollision(NEntity* entity);
void ReleaseEntityBasing(NEntity* entity);

// After a spawn: the respawn component remembers the definition list it can
// rebuild the entity from (a non-empty list only).
void SetRespawnDefinitions(NEntity* entity, const NArray<NHashedString>& definitions);
