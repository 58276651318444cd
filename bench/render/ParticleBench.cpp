// Particles updated and drawn per frame: every particle of an emitter moves
// and turns, then the emitter draws through the renderer's pass tree into a
// small render target on the OpenGL device, finished on the device. A second
// run maps the streams into memory instead of the device, to show the
// emitter's own share (filling the batches). Items are particles, so items
// per second / 1000 is particles per millisecond. Needs an X display
// (xvfb-run); without one it reports nothing.

#include "bench/render/GLBench.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NMaterial.h"
#include "render/NParticleEmitter.h"
#include "render/NRenderGroup.h"
#include "render/NRenderTarget.h"
#include "render/NVertexBuffer.h"

#include <GL/glew.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
// There is no matrix here: positions and corner offsets are already in clip units, so x and y from
// -1 to 1 span the target. The attribute names must match the ones BuildScene puts in mAttributes.
constexpr const char* kVertexShader = R"(#version 120
attribute vec3 position;
attribute vec2 offset;
attribute vec4 colour;
varying vec4 shade;
void main()
{
    gl_Position = vec4(position.xy + offset, 0.0, 1.0);
    shade = colour;
}
)";

constexpr const char* kFragmentShader = "#version 120\nvarying vec4 shade;\nvoid main() { gl_FragColor = shade; }\n";

struct Scene : GLBenchContext
{
    // Declared in order of dependence: the material is bound to something found in the effect, and
    // the emitter keeps a raw pointer to the material.
    std::unique_ptr<NEffect> effect;
    std::unique_ptr<NMaterial> material;
    std::unique_ptr<NParticleEmitter> emitter;
};

// Set by main before anything runs; the benchmark functions and the build and destroy callbacks
// take no scene argument, so they reach it here.
Scene* gScene = nullptr;

bool BuildScene(Scene& scene)
{
    if (!scene.Start("ParticleBench", 64, 64))
        return false;

    auto* pass = new NGLPass();
    NProgramBuild build;
    scene.device.BuildProgram(kVertexShader, strlen(kVertexShader), kFragmentShader, strlen(kFragmentShader), build);
    pass->mProgram = build.mProgram;
    pass->mVertexShader = build.mVertexShader;
    pass->mFragmentShader = build.mFragmentShader;
    // Ties each vertex usage to the shader attribute it feeds; the corner offset travels as the
    // second texture coordinate set.
    pass->mAttributes.Set(kVertexUsagePosition, NHashedString::FromText("position", true));
    pass->mAttributes.Set(kVertexUsageTexCoord0 + 1, NHashedString::FromText("offset", true));
    pass->mAttributes.Set(kVertexUsageColor, NHashedString::FromText("colour", true));
    auto* technique = new NGLTechnique();
    technique->mName = "Particles";
    technique->mPasses.Add(pass);
    auto* table = new NGLTechniqueTable();
    table->mTechniques.Add(technique);
    scene.effect = std::make_unique<NEffect>(NHashedString::FromText("ParticleBench"), table);
    scene.material = std::make_unique<NMaterial>();
    // The name looked up has to equal the technique's mName.
    scene.material->mDefaultBinding = scene.effect->FindParameter(NHashedString::FromText("Particles"));

    auto* target = new NRenderTarget(NHashedString::FromText("ParticleTarget"), 64, 64, 2, false, false);
    auto* setter = scene.renderer->FindOrAddPass<NRenderPass_SetTarget>(NHashedString::FromText("ParticleSetter"));
    // The tree is root, setter, then clear and draw as the setter's children, so both work on the
    // small target. The clear is added ahead of the draw.
    setter->mTarget = target;
    scene.renderer->GetRootPass()->mChildren.Add(setter);
    auto* clear = scene.renderer->FindOrAddPass<NRenderPass_Clear>(NHashedString::FromText("ParticleClear"));
    clear->mClearColor = clear->mClearDepth = true;
    setter->mChildren.Add(clear);
    auto* draw = scene.renderer->FindOrAddPass<NRenderPass_DrawGroups>(NHashedString::FromText("ParticleDraw"));
    setter->mChildren.Add(draw);
    NRenderGroup* group = scene.renderer->FindOrAddRenderGroup(NHashedString::FromText("Particles"));
    draw->mGroups.Add(group);
    scene.emitter = std::make_unique<NParticleEmitter>();
    scene.emitter->mMaterial = scene.material.get();
    group->Add(scene.emitter.get());
    return true;
}

void DestroyScene(Scene& scene)
{
    // Null if SDL failed to start, when nothing was built. If the window or renderer failed
    // instead, the pointers are empty and the resets do nothing. They come before Finish, which
    // takes the renderer and window away.
    if (scene.renderer)
    {
        scene.emitter.reset();
        scene.material.reset();
        scene.effect.reset();
    }
    scene.Finish();
}

// Small particles spread over the target, each drifting and turning.
void FillParticles(NParticleEmitter& emitter, uint32_t count)
{
    emitter.mParticles.SetCount(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        NParticle& particle = emitter.mParticles[i];
        // Remainders spread the particles over about -1 to 0.98 on both axes. Particle 100 gets x
        // = 3 / 48.5 - 1 = -0.94 and y = 11 / 44.5 - 1 = -0.75. As 97 and 89 share no factor, a
        // position repeats only after 8633 particles.
        particle.mPosition = Vec3(float(i % 97) / 48.5f - 1.0f, float(i % 89) / 44.5f - 1.0f, 0.0f);
        // mUser holds the steps UpdateParticles adds per frame: x within 0.003 either way, y
        // within 0.002, and a turn from 0 to 0.1.
        particle.mUser[0] = float(i % 7) * 0.001f - 0.003f;
        particle.mUser[1] = float(i % 5) * 0.001f - 0.002f;
        particle.mUser[2] = float(i % 11) * 0.01f;
        particle.mHalfWidth = 0.01f;
        particle.mHalfHeight = 0.005f;
        particle.mColor = NColor32(uint8_t(i), uint8_t(i >> 8), 128, 255);
    }
}

// What the game does every frame: move and turn each particle.
void UpdateParticles(NParticleEmitter& emitter)
{
    for (NParticle& particle : emitter.mParticles)
    {
        particle.mPosition.x += particle.mUser[0];
        particle.mPosition.y += particle.mUser[1];
        // The step is reversed after the edge is crossed, without clamping: from 0.999 a step of
        // 0.003 gives 1.002, and the next frame returns to 0.999.
        if (particle.mPosition.x > 1.0f || particle.mPosition.x < -1.0f)
            particle.mUser[0] = -particle.mUser[0];
        if (particle.mPosition.y > 1.0f || particle.mPosition.y < -1.0f)
            particle.mUser[1] = -particle.mUser[1];
        particle.mAngle += particle.mUser[2];
    }
}

void BM_ParticlesUpdatedAndDrawn(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    FillParticles(*gScene->emitter, count);
    for (auto _ : state)
    {
        UpdateParticles(*gScene->emitter);
        gScene->renderer->RenderFrame();
        // Waits for the device to complete the frame; otherwise the time would cover little more
        // than queuing the commands.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticlesUpdatedAndDrawn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The OpenGL device with the streams mapped into memory and nothing drawn.
class MemoryDevice : public SilentDevice
{
public:
    void* MapBuffer(NGLBuffer* buffer, bool) override
    {
        std::vector<uint8_t>& bytes = mBytes[buffer];
        // Allocates only on a buffer's first mapping; later calls find the size unchanged and
        // return the same memory. One mapping has room for 393216 bytes, whatever size was asked
        // for.
        bytes.resize(32768 * 12);
        return bytes.data();
    }
    void* MapBufferForWrite(NGLBuffer* buffer, size_t) override { return MapBuffer(buffer, true); }
    void UnmapBuffer(NGLBuffer*, size_t) override {}

    std::map<const NGLBuffer*, std::vector<uint8_t>> mBytes;
};

void BM_ParticlesUpdatedAndFilled(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    FillParticles(*gScene->emitter, count);
    MemoryDevice memory;
    gScene->renderer->SetBackend(&memory);
    for (auto _ : state)
    {
        UpdateParticles(*gScene->emitter);
        gScene->renderer->RenderFrame();
    }
    // The renderer holds the address of a local device, so the real one must be back before this
    // function returns, for later runs and for the teardown.
    gScene->renderer->SetBackend(&gScene->device);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticlesUpdatedAndFilled)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    Scene scene;
    gScene = &scene;
    // The lambdas capture nothing, which lets them convert to the plain function pointers
    // RunGLBenchmarks takes.
    return RunGLBenchmarks(
        argc, argv, "ParticleBench", [] { return BuildScene(*gScene); }, [] { DestroyScene(*gScene); });
}
