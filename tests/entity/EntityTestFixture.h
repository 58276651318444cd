#pragma once
// Fixture for entity tests: a temporary folder that is the only stream source
// (definition files are written into it the engine's way), a fresh definition
// cache and save store, and creator chains holding only the engine's entries,
// with at least the entity library's names registered.
// Everything it touches is put back afterwards.

#include "data/NDefCache.h"
#include "data/NSaveMgr.h"
#include "data/NStreamMgr.h"
#include "entity/CreatorChains.h"
#include "entity/EngineRegistry.h"
#include "entity/EntitySpawn.h"
#include "tests/data/DataFileFixture.h"
#include "tests/entity/EntityRows.h"
#include "tests/support/DefinitionFiles.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

inline NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// An "Event" block with one "Action" per text.
inline NDefNode EventBlock(const char* name, std::initializer_list<const char*> actions)
{
    NDefNode event = Node("Event", {{"Name", name}});
    for (const char* text : actions)
        event.AddChild(Node("Action", {{"Text", text}}));
    return event;
}

class EntityTestFixture : public DataFileFixture
{
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        NDefCache::DestroyInstance();
        NSaveMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        NStreamMgr::GetInstance()->AddDirectorySource(mFolder.Path().c_str());
        mEntityCreators = EntityCreatorList;
        mComponentCreators = ComponentCreatorList;
        EntityCreatorList.RemoveAll();
        ComponentCreatorList.RemoveAll();
        EntityCreatorList.Add(&CreateEngineEntity);
        ComponentCreatorList.Add(&CreateEngineComponent);
        RegisterEntityRows();
    }

    void TearDown() override
    {
        for (NEntity* entity : mSpawned)
            DeleteEntity(entity);
        gObjectGuids.Clear();
        EntityCreatorList = mEntityCreators;
        ComponentCreatorList = mComponentCreators;
        NDefCache::DestroyInstance();
        NSaveMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        DataFileFixture::TearDown();
    }

    // Writes a definition file whose root holds the blocks.
    void WriteDefinition(const std::string& fileName, std::initializer_list<NDefNode> blocks) const
    {
        WriteDefinitionFile(mFolder, fileName, blocks);
    }

    static NDefinitionList Definitions(std::initializer_list<const char*> names)
    {
        NDefinitionList list;
        for (const char* name : names)
            list.Add(Id(name));
        return list;
    }

    // Spawns and keeps the entity for deletion at the end of the test.
    template <class T = NEntity>
    T* Spawn(std::initializer_list<const char*> names, uint32_t guid = kNoSpawnGuid)
    {
        T* entity = SpawnEntityFromDefinitions<T>(Definitions(names), NHandle(), guid);
        if (entity != nullptr)
            mSpawned.push_back(entity);
        return entity;
    }

    // Deletes an entity the test spawned through Spawn.
    void Delete(NEntity* entity)
    {
        std::erase(mSpawned, entity);
        DeleteEntity(entity);
    }

    std::vector<NEntity*> mSpawned;

private:
    NArray<EntityCreatorFn> mEntityCreators;
    NArray<ComponentCreatorFn> mComponentCreators;
};
