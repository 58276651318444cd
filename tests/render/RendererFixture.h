#pragma once
// The renderer started on the recording device for a 1280 x 720 back
// buffer, with a temporary user folder (the application object logs there)
// and an application whose chosen resolution the test sets. Everything is
// shut down and deleted at the end.

#include "data/NConfigVar.h"
#include "render/NGLResource.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"
#include "tests/render/FakeRenderBackend.h"
#include "tests/render/NullWindow.h"
#include "tests/render/SizedGame.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

class RendererFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    RendererFixture()
    {
        mHome.BecomeDataHome();
        mGame = new SizedGame();
        mGame->Choose(kWidth, kHeight);
        mRenderer = NRenderer::GetInstance();
        mRenderer->SetBackend(&mBackend);
        EXPECT_TRUE(mRenderer->Init(&mWindow, kWidth, kHeight));
        mBackend.Take();
    }

    ~RendererFixture() override
    {
        // The program's order: effects and textures while the device still runs.
        NShaderMgr::DestroyInstance();
        NTextureMgr::DestroyInstance();
        NRenderer::DestroyInstance();
        EXPECT_EQ(GetGLResourceList().GetCount(), 0u) << "device objects left behind";
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
    }

    TempFolder mHome;
    FakeRenderBackend mBackend;
    NullWindow mWindow;
    SizedGame* mGame = nullptr;
    NRenderer* mRenderer = nullptr;
};
