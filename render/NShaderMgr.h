#pragma once
// The effect registry: materials load the effect they draw with by an effect
// id and a file name ("__VELK_Default_HUD.fxo"); the registry builds each
// effect once from its technique files (render/TechniqueFiles.h), shares it
// between every material naming the same id (the id alone decides: the file
// name of a later load is not compared) and counts the references. Every
// release clears the effect's texture bindings; the last one deletes it, so a
// menu opened again builds its effect again.
//
// An effect whose technique list is missing, or one of whose passes does not
// compile or link, is registered without techniques: materials find no
// technique in it and the renderer leaves what they draw out of the frame.
//
// Ownership: one registry per process (GetInstance), deleted by the engine
// teardown with every effect still registered, before the device goes. Main
// thread only, with the device's context current.

#include "core/NHashedString.h"
#include "core/NTreeMap.h"

#include <cstdint>

template <typename T>
class NSingletonSlot;
class NEffect;
class NMaterial;

class NShaderMgr
{
public:
    static NShaderMgr* GetInstance();
    // The registry when it exists, else null (nothing is made).
    static NShaderMgr* GetExisting();
    // Teardown: deletes every effect and the registry.
    static void DestroyInstance();

    // The effect registered under id, built from fileName on the first load;
    // every call counts one reference. Null only for a null file name.
    NEffect* LoadEffect(NHashedString id, const char* fileName);
    // Clears the effect's texture bindings and drops one reference; the last
    // one deletes it. An id that is not registered is ignored.
    void ReleaseEffect(NHashedString id);
    // Around the device's reset: every effect releases what it holds of the
    // device, then makes it again.
    void OnLostDevice();
    void OnResetDevice();
    // Every effect drops its texture bindings (shutdown, before the objects go).
    void ClearAllTextureBindings();

    NEffect* FindEffect(NHashedString id) const;
    int32_t GetReferenceCount(NHashedString id) const;

private:
    friend class NSingletonSlot<NShaderMgr>; // deletes it at the engine teardown
    NShaderMgr() = default;
    ~NShaderMgr();

    struct Entry
    {
        NEffect* mEffect = nullptr;
        int32_t mCount = 0;
    };
    NTreeMap<NHashedString, Entry> mEffects;
};

// Loads the effect of fileName under effectId (or takes another reference to
// it) and makes its technique of that name the material's default binding; a
// missing effect or technique leaves the binding as it was.
NEffect* LoadMaterialEffect(NMaterial& material, NHashedString effectId, const char* fileName, NHashedString technique);
// Gives back the reference LoadMaterialEffect took; nothing once the registry
// is gone.
void ReleaseMaterialEffect(NHashedString effectId);
