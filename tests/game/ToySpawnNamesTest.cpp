// Spawning a capsule toy as the game drops one, from the game package's
// definition into the game's render groups: once the first toy has met the
// names in code, a toy looks up by text only the names its definition file
// gives as text.

#include "data/NStreamMgr.h"
#include "game/BrackwinApp.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/render/FakeRenderBackend.h"
#include "tests/render/NullWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ToySpawnNamesTest : public BrackwinAppTest
{
protected:
    ToySpawnNamesTest()
    {
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Brackwin.npk").c_str());
        NRenderer* renderer = NRenderer::GetInstance();
        renderer->SetBackend(&mBackend);
        EXPECT_TRUE(renderer->Init(&mWindow, 1280, 720));
        for (const char* group : {"Capsules Group", "Toys Group", "Shadows Group"})
            renderer->FindOrAddRenderGroup(Id(group));
        mApp->preinit();
    }

    ~ToySpawnNamesTest() override
    {
        mApp->DeleteAllObjects(false);
        NShaderMgr::DestroyInstance();
        NTextureMgr::DestroyInstance();
        NRenderer::DestroyInstance();
    }

    // Drops one toy the way a game's fixed step does; the lookups it made.
    uint64_t DropToy()
    {
        const uint32_t toys = mApp->GetCapsules().GetCount();
        const uint64_t before = NHashedStringTable::GetInstance()->GetLookupCount();
        mApp->ToysToSpawn() = 1;
        mApp->SpawnCapsuleToys(100.0f);
        const uint64_t lookups = NHashedStringTable::GetInstance()->GetLookupCount() - before;
        EXPECT_EQ(mApp->GetCapsules().GetCount(), toys + 1);
        EXPECT_NE(mApp->GetCapsules().GetEntries()[toys], nullptr) << "a capsule toy";
        return lookups;
    }

    FakeRenderBackend mBackend;
    NullWindow mWindow;
};

TEST_F(ToySpawnNamesTest, ASecondToyLooksUpOnlyTheNamesItsDefinitionGivesAsText)
{
    DropToy();
    // The definition's own texts: its class's name ("CapsuleToy") and its
    // three collision primitives' names ("Ball", "Trace", "BlastRadius").
    EXPECT_EQ(DropToy(), 4u);
    EXPECT_EQ(DropToy(), 4u);
}
} // namespace
