#pragma once
// Typed component access: how engine and game code reach a component.
//   GetComponent<T>(entity)    the entity's component that is a T, or null
//   Cast<T>(object)            the T reached from an entity, a component or a
//                              collision primitive
//   CreateComponent<T>(entity) the entity's T, made and attached when missing
//   FindOrCreateComponent<T>   the registry's creator for T's names
//   WithComponent<T>(entity, action)  runs action on the entity's T; false without one
//
// GetComponent<T> answers a direct hit on T's id from the entity's map; on a
// miss it walks the map in key order and caches the first component that is a
// T under T's id, so later requests for a base class cost one lookup. Misses
// are not entered in the map. The entity also remembers its last answers,
// misses included, until a component joins or its components go, so asking
// again costs no map lookup or walk. Nothing here logs. Main thread only.

#include "core/NRTTIBase.h"
#include "entity/EntityServices.h"
#include "entity/NComponent.h"
#include "entity/NEntity.h"

#include <type_traits>

template <class T>
T* GetComponent(NEntity* entity)
{
    const NHashedString id = T::StaticTypeId();
    NEntity::ComponentLookup& lookup = entity->LookupSlot(id);
    if (lookup.mId == id)
        return static_cast<T*>(lookup.mComponent);
    NComponent* found = nullptr;
    NComponentMap& map = entity->GetComponentMap();
    if (auto* hit = map.FindNode(id))
    {
        NComponent* component = hit->GetValue();
        found = component != nullptr && component->IsA(id) ? component : nullptr;
    }
    else
    {
        for (auto* node = map.GetFirst(); node != nullptr; node = node->Successor())
        {
            NComponent* component = node->GetValue();
            if (component != nullptr && component->IsA(id))
            {
                map.Set(id, component);
                found = component;
                break;
            }
        }
    }
    lookup = NEntity::ComponentLookup{id, found};
    return static_cast<T*>(found);
}

template <class T, class Action>
bool WithComponent(NEntity* entity, Action&& action)
{
    T* component = GetComponent<T>(entity);
    if (component == nullptr)
        return false;
    action(*component);
    return true;
}

// Entity classes T are reached from a component through its owner; component
// classes from an entity through GetComponent<T>, and from a component through
// its owner's. A collision primitive leads to the owner of its transform
// source (the collision hook of entity/EntityServices.h) and on from there; any
// other object leads nowhere.
template <class T>
T* Cast(NRTTIBase* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->IsA(T::StaticTypeId()))
        return static_cast<T*>(object);
    if constexpr (std::is_base_of_v<NEntity, T> || std::is_base_of_v<NComponent, T>)
    {
        if constexpr (std::is_base_of_v<NComponent, T>)
        {
            if (NEntity* entity = DynamicCast<NEntity>(object))
                return GetComponent<T>(entity);
        }
        if (NComponent* component = DynamicCast<NComponent>(object))
            return Cast<T>(component->GetOwner());
        NEntityServices* hooks = GetEntityServices();
        if (NRTTIBase* owner = hooks != nullptr ? hooks->CollisionPrimitiveOwner(object) : nullptr)
            return Cast<T>(owner);
        return nullptr;
    }
    else
    {
        return nullptr;
    }
}

template <class T>
T* Cast(NHandle handle)
{
    return Cast<T>(handle.Get());
}

template <class T>
T* CreateComponent(NEntity* entity)
{
    if (T* existing = GetComponent<T>(entity))
        return existing;
    T* component = new T();
    component->SetOwner(entity);
    // The component can reach its entity here, but the entity does not list it yet.
    component->OnAttached();
    entity->GetComponentMap().Set(T::StaticTypeId(), component);
    entity->ForgetLookups();
    return component;
}

template <class T>
NComponent* FindOrCreateComponent(NEntity* entity)
{
    return CreateComponent<T>(entity);
}
