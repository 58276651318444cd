/*
 * Turns name ids into engine components and entities through two maps from id to creator function.
 * The Register calls fill the maps from row tables; the two Create calls look the id up and run
 * the function found, so registration has to come first. A null result tells the caller that the
 * id is not known here.
 */
#include "entity/EngineRegistry.h"

#include "core/NLog.h"
#include "core/NTreeMap.h"
#include "core/TextFormat.h"
#include "entity/NEntity.h"

namespace
{
NTreeMap<NHashedString, ComponentFactoryFn> gComponentRows;
NTreeMap<NHashedString, EntityFactoryFn> gEntityClassRows;
} // namespace

void RegisterEngineComponents(const NComponentRow* rows, size_t count)
{
    // Assigning through FindOrInsert replaces the creator of a known name, so two rows with one
    // new name raise the count by 1, not 2.
    for (size_t i = 0; i < count; ++i)
        gComponentRows.FindOrInsert(NHashedString::FromText(rows[i].mName)) = rows[i].mCreate;
}

void RegisterEngineEntityClasses(const NEntityClassRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        gEntityClassRows.FindOrInsert(NHashedString::FromText(rows[i].mClassName)) = rows[i].mCreate;
}

uint32_t GetEngineComponentNameCount()
{
    return gComponentRows.GetCount();
}

uint32_t GetEngineEntityClassCount()
{
    return gEntityClassRows.GetCount();
}

NComponent* CreateEngineComponent(NEntity* entity, NHashedString name)
{
    if (gComponentRows.GetCount() == 0)
    {
        const char* text = name.GetText();
        WriteLogLine(FormatTempString("No engine component names are registered: \"%s\" creates nothing",
                                      text != nullptr ? text : ""));
        return nullptr;
    }
    const auto* node = gComponentRows.FindNode(name);
    if (node == nullptr || node->GetValue() == nullptr)
        return nullptr;
    return node->GetValue()(entity);
}

NEntity* CreateEngineEntity(NHashedString classId)
{
    // NEntity is answered before the map is read, so it needs no row and a row cannot override it.
    if (classId == NEntity::StaticTypeId())
        return new NEntity();
    const auto* node = gEntityClassRows.FindNode(classId);
    if (node == nullptr || node->GetValue() == nullptr)
        return nullptr;
    return node->GetValue()();
}

void ClearEngineRegistry()
{
    gComponentRows.Clear();
    gEntityClassRows.Clear();
}
