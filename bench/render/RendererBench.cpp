// The renderer's own cost per frame: a tree of 300 renderables in 12 groups
// (four techniques of two effects, eight materials, each renderable with its
// own buffers and two parameters) drawn into a render target, against a
// hand-written OpenGL loop that issues the same draws in the same order with
// everything looked up beforehand. Both finish the frame on the device, so
// the CPU times compare the work around the draws; a third run leaves the
// device calls out to show the renderer's own share. Needs an X display
// (xvfb-run); without one it reports nothing.

#include "bench/render/GLBench.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NMaterial.h"
#include "render/NRenderGroup.h"
#include "render/NRenderTarget.h"
#include "render/NVertexBuffer.h"
#include "render/ProceduralMesh.h"
#include "render/VertexUsage.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kGroups = 12;
constexpr int kPerGroup = 25;
constexpr int kTechniques = 4;
constexpr int kMaterials = 8;

constexpr const char* kVertexShader = R"(#version 120
attribute vec3 position;
uniform vec4 placement;
void main()
{
    gl_Position = vec4(position.xy * placement.xy + placement.zw, 0.0, 1.0);
}
)";

const char* const kFragmentShaders[kTechniques] = {
    "#version 120\nuniform vec4 color;\nvoid main() { gl_FragColor = color; }\n",
    "#version 120\nuniform vec4 color;\nvoid main() { gl_FragColor = color.bgra; }\n",
    "#version 120\nuniform vec4 color;\nvoid main() { gl_FragColor = color * 0.5; }\n",
    "#version 120\nuniform vec4 color;\nvoid main() { gl_FragColor = 1.0 - color; }\n",
};

// A quad placed and coloured by its own parameters.
class BenchMesh : public NMesh
{
public:
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        static const NHashedString placement = NHashedString::FromText("placement");
        static const NHashedString colour = NHashedString::FromText("color");
        if (parameter->mNameId == placement)
        {
            parameter->SetVector(mPlacement[0], mPlacement[1], mPlacement[2], mPlacement[3]);
            return true;
        }
        if (parameter->mNameId == colour)
        {
            parameter->SetVector(mColour[0], mColour[1], mColour[2], mColour[3]);
            return true;
        }
        return NMesh::SetShaderParam(parameter, techniqueId, origin);
    }

    float mPlacement[4] = {};
    float mColour[4] = {};
};

struct Scene : GLBenchContext
{
    std::unique_ptr<NEffect> effects[2];
    std::unique_ptr<NMaterial> materials[kMaterials];
    std::vector<std::unique_ptr<BenchMesh>> meshes;
    NRenderTarget* target = nullptr;
};

Scene* gScene = nullptr;

NGLPass* MakeBenchPass(NGLDevice& device, const char* fragment)
{
    auto* pass = new NGLPass();
    NProgramBuild build;
    device.BuildProgram(kVertexShader, strlen(kVertexShader), fragment, strlen(fragment), build);
    pass->mProgram = build.mProgram;
    pass->mVertexShader = build.mVertexShader;
    pass->mFragmentShader = build.mFragmentShader;
    pass->CatalogueUniforms(device);
    pass->mAttributes.Set(kVertexUsagePosition, NHashedString::FromText("position", true));
    return pass;
}

bool BuildScene(Scene& scene)
{
    if (!scene.Start("RendererBench", 64, 64))
        return false;

    for (int e = 0; e < 2; ++e)
    {
        auto* table = new NGLTechniqueTable();
        for (int t = 0; t < 2; ++t)
        {
            auto* technique = new NGLTechnique();
            technique->mName = t == 0 ? "First" : "Second";
            technique->mPasses.Add(MakeBenchPass(scene.device, kFragmentShaders[2 * e + t]));
            table->mTechniques.Add(technique);
        }
        scene.effects[e] = std::make_unique<NEffect>(NHashedString::FromText(e == 0 ? "BenchA" : "BenchB"), table);
        for (NGLTechnique* technique : table->mTechniques)
        {
            NGLPass* pass = technique->mPasses[0];
            for (const char* name : {"placement", "color"})
                scene.effects[e]->AddParameter(new NEffectParam(pass->FindUniform(NHashedString::FromText(name, true)),
                                                                NHashedString::FromText(name), kParamTypeVector, 1,
                                                                pass),
                                               kScopeRenderable);
        }
    }
    for (int m = 0; m < kMaterials; ++m)
    {
        const int technique = m % kTechniques;
        scene.materials[m] = std::make_unique<NMaterial>();
        scene.materials[m]->mDefaultBinding = scene.effects[technique / 2]->FindParameter(
            NHashedString::FromText(technique % 2 == 0 ? "First" : "Second"));
    }

    // root > set target > clear, then three passes of four groups each.
    scene.target = new NRenderTarget(NHashedString::FromText("BenchTarget"), 64, 64, 2, false, false);
    auto* setter = scene.renderer->FindOrAddPass<NRenderPass_SetTarget>(NHashedString::FromText("BenchSetter"));
    setter->mTarget = scene.target;
    scene.renderer->GetRootPass()->mChildren.Add(setter);
    auto* clear = scene.renderer->FindOrAddPass<NRenderPass_Clear>(NHashedString::FromText("BenchClear"));
    clear->mClearColor = clear->mClearDepth = true;
    setter->mChildren.Add(clear);
    for (int g = 0; g < kGroups; ++g)
    {
        char name[32];
        snprintf(name, sizeof(name), "BenchDraw%d", g / 4);
        auto* draw = scene.renderer->FindOrAddPass<NRenderPass_DrawGroups>(NHashedString::FromText(name));
        setter->mChildren.AddUnique(draw);
        snprintf(name, sizeof(name), "BenchGroup%d", g);
        NRenderGroup* group = scene.renderer->FindOrAddRenderGroup(NHashedString::FromText(name));
        draw->mGroups.Add(group);
        for (int i = 0; i < kPerGroup; ++i)
        {
            auto mesh = std::make_unique<BenchMesh>();
            CreateQuadMesh(*mesh);
            const int n = g * kPerGroup + i;
            mesh->mMaterial = scene.materials[(n * 7) % kMaterials].get();
            const float placement[4] = {0.05f, 0.05f, -0.9f + 0.006f * float(n), -0.9f + 0.005f * float(n)};
            const float colour[4] = {float(n % 5) / 5.0f, float(n % 3) / 3.0f, float(n % 7) / 7.0f, 1.0f};
            memcpy(mesh->mPlacement, placement, sizeof(placement));
            memcpy(mesh->mColour, colour, sizeof(colour));
            group->Add(mesh.get());
            scene.meshes.push_back(std::move(mesh));
        }
    }
    // One frame sorts the groups; the hand-written loop draws in that order.
    scene.renderer->RenderFrame();
    glFinish();
    return true;
}

void DestroyScene(Scene& scene)
{
    if (scene.renderer)
    {
        for (auto& mesh : scene.meshes)
            scene.renderer->ReleaseMeshBuffers(*mesh);
        scene.meshes.clear();
        for (auto& effect : scene.effects)
            effect.reset();
    }
    scene.Finish();
}

void BM_Renderer(benchmark::State& state)
{
    for (auto _ : state)
    {
        gScene->renderer->RenderFrame();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}
BENCHMARK(BM_Renderer)->Unit(benchmark::kMicrosecond);

void BM_RendererWithoutDevice(benchmark::State& state)
{
    SilentDevice silent;
    gScene->renderer->SetBackend(&silent);
    for (auto _ : state)
        gScene->renderer->RenderFrame();
    gScene->renderer->SetBackend(&gScene->device);
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}
BENCHMARK(BM_RendererWithoutDevice)->Unit(benchmark::kMicrosecond);

// One draw of the hand-written loop, everything looked up beforehand.
struct HandDraw
{
    GLuint program;
    GLint positionLocation;
    GLint placementLocation;
    GLint colourLocation;
    GLuint positions;
    GLuint indices;
    GLsizei count;
    const float* placement;
    const float* colour;
};

void BM_HandWrittenLoop(benchmark::State& state)
{
    std::vector<HandDraw> draws;
    for (int g = 0; g < kGroups; ++g)
    {
        char name[32];
        snprintf(name, sizeof(name), "BenchGroup%d", g);
        NRenderGroup* group = gScene->renderer->FindRenderGroup(NHashedString::FromText(name));
        for (NRenderableInterface* renderable : group->mRenderables)
        {
            auto* mesh = static_cast<BenchMesh*>(renderable);
            NGLPass* pass = mesh->GetMaterial()->GetTechnique(gNullNameId)->mTechnique->mPasses[0];
            draws.push_back({pass->mProgram, glGetAttribLocation(pass->mProgram, "position"),
                             glGetUniformLocation(pass->mProgram, "placement"),
                             glGetUniformLocation(pass->mProgram, "color"), mesh->mVertexBuffer->mStreams[0]->mName,
                             mesh->mIndexBuffer->mBuffer->mName, static_cast<GLsizei>(mesh->mIndexBuffer->mIndexCount),
                             mesh->mPlacement, mesh->mColour});
        }
    }
    const GLuint framebuffer = gScene->target->mFramebuffer->mName;
    for (auto _ : state)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, 64, 64);
        glScissor(0, 0, 64, 64);
        glDepthRange(0.0, 1.0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        GLuint current = 0;
        for (const HandDraw& draw : draws)
        {
            if (draw.program != current)
            {
                glUseProgram(draw.program);
                current = draw.program;
            }
            glBindBuffer(GL_ARRAY_BUFFER, draw.positions);
            glEnableVertexAttribArray(static_cast<GLuint>(draw.positionLocation));
            glVertexAttribPointer(static_cast<GLuint>(draw.positionLocation), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices);
            glUniform4fv(draw.placementLocation, 1, draw.placement);
            glUniform4fv(draw.colourLocation, 1, draw.colour);
            glDrawElements(GL_TRIANGLES, draw.count, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}
BENCHMARK(BM_HandWrittenLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Scene scene;
    gScene = &scene;
    return RunGLBenchmarks(
        argc, argv, "RendererBench", [] { return BuildScene(*gScene); }, [] { DestroyScene(*gScene); });
}
