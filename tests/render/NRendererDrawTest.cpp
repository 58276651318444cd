// Drawing render groups on the recording device: runs of one technique
// binding, every pass of the technique over the run, parameter scopes bound
// only when their source changes, invisible renderables skipped, and groups
// kept in insertion order drawn stretch by stretch.

#include "render/NRenderGroup.h"
#include "render/NVertexBuffer.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/RendererFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A material that counts how often its scope asked it for "tint".
class CountingMaterial : public NMaterial
{
public:
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        static const NHashedString tint = NHashedString::FromText("tint");
        if (parameter->mNameId != tint)
            return NMaterial::SetShaderParam(parameter, techniqueId, origin);
        ++mTints;
        return true;
    }

    int mTints = 0;
};

class NRendererDraw : public RendererFixture
{
protected:
    NRendererDraw()
    {
        // Technique "Two" has two passes, "One" a single one.
        NGLPass* twoFirst = MakeTestPass();
        NGLPass* twoSecond = MakeTestPass();
        NGLPass* one = MakeTestPass();
        mEffect = std::make_unique<NEffect>(
            NHashedString::FromText("Effect"),
            MakeTable({MakeTechnique("Two", {twoFirst, twoSecond}), MakeTechnique("One", {one})}));
        for (NGLPass* pass : {twoFirst, twoSecond, one})
        {
            Declare(*mEffect, pass, "tint", kParamTypeVector, kScopeMaterial);
            Declare(*mEffect, pass, "color", kParamTypeVector, kScopeRenderableInstance);
        }
        mPrograms = {twoFirst->mProgram, twoSecond->mProgram, one->mProgram};
        mTwo.mDefaultBinding = mEffect->FindParameter(NHashedString::FromText("two"));
        mOne.mDefaultBinding = mEffect->FindParameter(NHashedString::FromText("ONE"));
        auto* draw = mRenderer->FindOrAddPass<NRenderPass_DrawGroups>(NHashedString::FromText("Draw"));
        mRenderer->GetRootPass()->mChildren.Add(draw);
        mGroup = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Group"));
        draw->mGroups.Add(mGroup);
    }

    ~NRendererDraw() override
    {
        for (auto& mesh : mMeshes)
            mRenderer->ReleaseMeshBuffers(*mesh);
    }

    NGLPass* MakeTestPass()
    {
        NGLPass* pass = MakePass(mBackend, "", "", {{kVertexUsagePosition, "position"}});
        // The recording device catalogues nothing: the test gives the uniforms.
        pass->mUniforms.Set(NHashedString::FromText("tint", true), new NGLUniform(1, 0, 1, 0));
        pass->mUniforms.Set(NHashedString::FromText("color", true), new NGLUniform(2, 1, 1, 0));
        return pass;
    }

    ColouredMesh* AddMesh(NMaterialInterface* material, float red)
    {
        mMeshes.push_back(std::make_unique<ColouredMesh>());
        ColouredMesh* mesh = mMeshes.back().get();
        CreateQuadMesh(*mesh);
        mesh->mMaterial = material;
        mesh->mColour[0] = red;
        mGroup->Add(mesh);
        return mesh;
    }

    // The frame's program switches and draws, with the colour set before each draw.
    std::vector<std::string> Frame()
    {
        mBackend.Take();
        mRenderer->RenderFrame();
        std::vector<std::string> out;
        std::string colour;
        for (const std::string& call : mBackend.Take())
        {
            if (call.rfind("program ", 0) == 0)
            {
                const uint32_t program = static_cast<uint32_t>(std::stoul(call.substr(8)));
                for (size_t i = 0; i < mPrograms.size(); ++i)
                {
                    if (mPrograms[i] == program)
                        out.push_back("pass " + std::to_string(i));
                }
            }
            else if (call.rfind("uniform 2 vector ", 0) == 0)
            {
                colour = call.substr(17, call.find(' ', 17) - 17);
            }
            else if (call.rfind("draw", 0) == 0)
            {
                out.push_back("draw " + colour);
            }
        }
        return out;
    }

    std::unique_ptr<NEffect> mEffect;
    std::vector<uint32_t> mPrograms;
    CountingMaterial mTwo;
    CountingMaterial mOne;
    NRenderGroup* mGroup = nullptr;
    std::vector<std::unique_ptr<ColouredMesh>> mMeshes;
};

TEST_F(NRendererDraw, EachRunDrawsEveryPassOfItsTechniqueOverAllItsRenderables)
{
    AddMesh(&mTwo, 1.0f);
    AddMesh(&mOne, 2.0f);
    AddMesh(&mTwo, 3.0f);
    const std::vector<std::string> frame = Frame();
    // The sorted group puts the two "Two" renderables together, in either
    // order, before or after the "One" renderable.
    const std::vector<std::string> twoRun = {"pass 0", "draw 1", "draw 3", "pass 1", "draw 1", "draw 3"};
    const std::vector<std::string> twoRunSwapped = {"pass 0", "draw 3", "draw 1", "pass 1", "draw 3", "draw 1"};
    const std::vector<std::string> oneRun = {"pass 2", "draw 2"};
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    EXPECT_TRUE(frame == join(twoRun, oneRun) || frame == join(oneRun, twoRun) ||
                frame == join(twoRunSwapped, oneRun) || frame == join(oneRun, twoRunSwapped))
        << testing::PrintToString(frame);
    // The material scope is bound once per pass, not once per renderable.
    EXPECT_EQ(mTwo.mTints, 2);
    EXPECT_EQ(mOne.mTints, 1);
}

TEST_F(NRendererDraw, InvisibleRenderablesAreSkippedButKeepTheirRun)
{
    AddMesh(&mTwo, 1.0f)->SetVisible(false);
    AddMesh(&mTwo, 3.0f);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"pass 0", "draw 3", "pass 1", "draw 3"}));
    mGroup->mVisible = false;
    EXPECT_TRUE(Frame().empty());
}

TEST_F(NRendererDraw, AGroupInInsertionOrderDrawsEachStretchWithItsOwnTechnique)
{
    mGroup->mSortable = false;
    AddMesh(&mTwo, 1.0f);
    AddMesh(&mOne, 2.0f);
    AddMesh(&mTwo, 3.0f);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"pass 0", "draw 1", "pass 1", "draw 1", "pass 2", "draw 2", "pass 0",
                                                  "draw 3", "pass 1", "draw 3"}));
}

TEST_F(NRendererDraw, InstancesDrawTheirMeshWithTheirOwnOrTheMeshsMaterial)
{
    ColouredMesh* mesh = AddMesh(&mTwo, 5.0f);
    mGroup->RemoveAll();
    NRenderableInst own(mesh);
    own.mMaterial = &mOne;
    NRenderableInst borrowed(mesh);
    // The instances answer their scope with the mesh's colour.
    own.AddParamSource(mesh);
    borrowed.AddParamSource(mesh);
    mGroup->Add(&own);
    mGroup->Add(&borrowed);
    EXPECT_EQ(borrowed.GetMaterial(), &mTwo);
    EXPECT_EQ(own.GetMaterial(), &mOne);
    EXPECT_EQ(mesh->mInstanceCount, 2u);
    const std::vector<std::string> frame = Frame();
    // Three draws of the one mesh: two passes of "Two", one of "One".
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "draw 5"), 3);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "pass 2"), 1);
}

TEST_F(NRendererDraw, RenderablesThatCannotBeDrawnAreLeftOut)
{
    NMaterial noTechnique;
    AddMesh(nullptr, 7.0f);
    AddMesh(&noTechnique, 8.0f);
    AddMesh(&mOne, 2.0f);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"pass 2", "draw 2"}));
}

TEST_F(NRendererDraw, MeshesBindTheirIndicesOnceAndDrawByPrimitiveType)
{
    ColouredMesh* lines = AddMesh(&mOne, 1.0f);
    lines->mPrimitiveType = kPrimitiveLineList;
    mBackend.Take();
    mRenderer->RenderFrame();
    const std::vector<std::string> calls = mBackend.Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "draw lines 6"), 1);
    lines->mPrimitiveType = kPrimitivePointList;
    mRenderer->RenderFrame();
    // The same buffers stay bound from the frame before.
    EXPECT_TRUE(mBackend.Calls("indices").empty());
    EXPECT_EQ(mBackend.Calls("draw"), (std::vector<std::string>{"draw points 4"}));
    mBackend.Take();
    lines->mPrimitiveType = 3;
    mRenderer->RenderFrame();
    EXPECT_TRUE(mBackend.Calls("draw").empty());
}
// The device's technique and pass brackets of a frame, with its draws.
std::vector<std::string> Brackets(const std::vector<std::string>& calls)
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
    {
        for (const char* prefix : {"begin ", "end ", "commit", "draw "})
        {
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        }
    }
    return out;
}

TEST_F(NRendererDraw, OneTechniqueIsBegunAtATimeAndKeptUntilAnotherIsNeededOrTheFrameEnds)
{
    // A second effect with a technique of its own.
    NGLPass* solo = MakeTestPass();
    NEffect other(NHashedString::FromText("Other"), MakeTable({MakeTechnique("Solo", {solo})}));
    Declare(other, solo, "color", kParamTypeVector, kScopeRenderableInstance);
    CountingMaterial soloMaterial;
    soloMaterial.mDefaultBinding = other.FindParameter(NHashedString::FromText("Solo"));

    mGroup->mSortable = false;
    AddMesh(&mOne, 1.0f);
    AddMesh(&mOne, 2.0f);
    AddMesh(&soloMaterial, 3.0f);
    AddMesh(&mTwo, 4.0f);
    mBackend.Take();
    mRenderer->RenderFrame();
    // Each draw follows bindings, so each commits first; the two renderables
    // of "One" share one Begin; another effect, or another technique of the
    // same effect, ends the technique begun first; the frame ends the last.
    const std::vector<std::string> expected = {
        "begin technique One", "begin pass 0", "commit", "draw triangles 6", "commit", "draw triangles 6", "end pass",
        "end technique",       "begin technique Solo", "begin pass 0", "commit", "draw triangles 6", "end pass",
        "end technique",       "begin technique Two", "begin pass 0", "commit", "draw triangles 6", "end pass",
        "begin pass 1",        "commit", "draw triangles 6", "end pass", "end technique"};
    EXPECT_EQ(Brackets(mBackend.Take()), expected);

    // The next frame begins its first technique anew.
    mGroup->RemoveAll();
    mGroup->Add(mMeshes[0].get());
    mRenderer->RenderFrame();
    EXPECT_EQ(Brackets(mBackend.Take()),
              (std::vector<std::string>{"begin technique One", "begin pass 0", "commit", "draw triangles 6", "end pass",
                                        "end technique"}));
    mGroup->RemoveAll();
}
} // namespace
