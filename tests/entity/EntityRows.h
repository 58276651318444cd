/*
 * Ties the component names that definition blocks use to the functions that find or create the
 * matching component, and hands this table to the engine registry. Several names can lead to one
 * class: "Script" and "Scripted" both reach NScriptComponent, so blocks under either name share
 * one component on an entity.
 */
#pragma once
// The engine's component names whose classes live in the entity library, for
// tests that link nothing above it (the programs register every name through
// programs/common/EngineParts.h).

#include "entity/ComponentAccess.h"
#include "entity/EngineRegistry.h"
#include "entity/NAIControllerComponent.h"
#include "entity/NAchievementsComponent.h"
#include "entity/NDataComponent.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"
#include "entity/NRenderableComponent.h"
#include "entity/NScriptComponent.h"

#include <iterator>

inline void RegisterEntityRows()
{
    // Static storage keeps the rows valid after this function returns, so a pointer to them never
    // dangles.
    static constexpr NComponentRow kRows[] = {
        {"Achievements", &FindOrCreateComponent<NAchievementsComponent>},
        {"AIController", &FindOrCreateComponent<NAIControllerComponent>},
        {"Data", &FindOrCreateComponent<NDataComponent>},
        {"Delete", &FindOrCreateComponent<NDeleteComponent>},
        {"Deletion", &FindOrCreateComponent<NDeleteComponent>},
        {"GUID", &FindOrCreateComponent<NGUIDComponent>},
        {"Renderable", &FindOrCreateComponent<NRenderableComponent>},
        {"Render", &FindOrCreateComponent<NRenderableComponent>},
        {"Script", &FindOrCreateComponent<NScriptComponent>},
        {"Scripts", &FindOrCreateComponent<NScriptComponent>},
        {"Scripted", &FindOrCreateComponent<NScriptComponent>},
        {"Scripting", &FindOrCreateComponent<NScriptComponent>},
    };
    RegisterEngineComponents(kRows, std::size(kRows));
}
