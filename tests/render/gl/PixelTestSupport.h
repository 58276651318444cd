#pragma once
// The renderer on a real window with the application connected, for tests
// that draw through the pass tree and read pixels back: passes added under a
// parent, a group drawn with a technique of one test pass, and render-target
// read-back. The meshes, effect and material a test makes here are released
// before the renderer.

#include "data/NConfigVar.h"
#include "data/NStreamMgr.h"
#include "render/NRenderGroup.h"
#include "render/NRenderTarget.h"
#include "render/RendererServices.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/SizedGame.h"
#include "tests/render/gl/GLTestSupport.h"
#include "tests/support/TempFolder.h"

#include <array>
#include <memory>
#include <vector>

class GLPixelTest : public GLRendererTest
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mHome.BecomeDataHome();
        mGame = new SizedGame();
        mGame->Choose(kWidth, kHeight);
        mGame->UseWindow(mWindow);
        ConnectRenderer(*mGame, mDevice);
    }

    void TearDown() override
    {
        if (mGame)
        {
            for (auto& mesh : mMeshes)
                mRenderer->ReleaseMeshBuffers(*mesh);
            mMeshes.clear();
            mMaterial.reset();
            mEffect.reset();
        }
        GLRendererTest::TearDown();
        NStreamMgr::DestroyInstance();
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
    }

    template <class T>
    T* Child(NRenderPass_Subpasses* parent)
    {
        T* pass = mRenderer->FindOrAddPass<T>(gNullNameId);
        parent->mChildren.Add(pass);
        return pass;
    }

    NRenderPass_Clear* ClearChild(NRenderPass_Subpasses* parent, uint8_t r, uint8_t g, uint8_t b)
    {
        auto* clear = Child<NRenderPass_Clear>(parent);
        clear->mClearColor = true;
        clear->mClearDepth = true;
        clear->mColor[0] = r;
        clear->mColor[1] = g;
        clear->mColor[2] = b;
        clear->mColor[3] = 255;
        return clear;
    }

    // The effect "Plain" of the one pass, its material, and a group drawn by
    // a pass under parent.
    NRenderGroup* DrawGroupWith(NRenderPass_Subpasses* parent, NGLPass* pass)
    {
        mEffect = std::make_unique<NEffect>(NHashedString::FromText("Plain"),
                                            MakeTable({MakeTechnique("Plain", {pass})}));
        mMaterial.reset(MakeMaterial(*mEffect, "Plain"));
        auto* draw = Child<NRenderPass_DrawGroups>(parent);
        NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Pixels"));
        draw->mGroups.Add(group);
        return group;
    }

    // A mesh the test keeps until the end, drawn with the material in group.
    template <class T>
    T* Keep(std::unique_ptr<T> mesh, NRenderGroup* group)
    {
        T* kept = mesh.get();
        kept->mMaterial = mMaterial.get();
        group->Add(kept);
        mMeshes.push_back(std::move(mesh));
        return kept;
    }

    // The target's colour texture as red, green, blue, alpha, bottom row first.
    std::vector<uint8_t> ReadTarget(const NRenderTarget& target)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(target.mWidth) * target.mHeight * 4);
        mRenderer->ReadBackRenderTarget(pixels.size(), target.mColorTexture, pixels.data());
        return pixels;
    }

    static std::array<int, 3> At(const std::vector<uint8_t>& pixels, int width, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    TempFolder mHome;
    SizedGame* mGame = nullptr;
    std::unique_ptr<NEffect> mEffect;
    std::unique_ptr<NMaterial> mMaterial;
    std::vector<std::unique_ptr<NMesh>> mMeshes;
};
