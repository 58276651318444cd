// The renderer's own cost per frame: a tree of 300 textured renderables in 12
// groups (four techniques of two effects, each with render states like the
// game's: opaque, alpha-blended, additive, alpha-tested; eight materials, each
// with its own texture on a sampler with its address modes and filters; each
// renderable with its own buffers and two parameters) drawn into a render
// target, against a hand-written OpenGL loop that issues the same draws in the
// same order with everything looked up beforehand and each state set only when
// it changes. Both finish the frame on the device, so the CPU times compare the
// work around the draws; a third run leaves the device calls out to show the
// renderer's own share. Each benchmark also counts the OpenGL calls of one
// frame (both call OpenGL through the device's entry points). Needs an X
// display (xvfb-run); without one it reports nothing.

#include "bench/render/GLBench.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NMaterial.h"
#include "render/NRenderGroup.h"
#include "render/NRenderTarget.h"
#include "render/NVertexBuffer.h"
#include "render/ProceduralMesh.h"
#include "render/TechniqueFiles.h"
#include "render/VertexUsage.h"
#include "render/gl/GLRenderStates.h"
#include "render/gl/NGLEntryPoints.h"
#include "tests/support/GLCallCounter.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Builds one scene through the engine's own classes and times three ways of drawing it, with
// gScene as the only link between main, the setup and the benchmarks. BuildScene must run first:
// the frame it draws at its end leaves the groups sorted, and BM_HandWrittenLoop reads that order
// back from them to make its list of draws. The two runs that reach the device pass their frame to
// CountCalls once timing is over; the silent run swaps the renderer's backend and puts it back.
// Shaders, state files and the hand-written table share one technique index, and material m uses
// technique m % kTechniques.
constexpr int kGroups = 12;
constexpr int kPerGroup = 25;
// BuildScene spreads these over two effects of two techniques with literal 2s, so a new count
// needs its loops changed as well as the three tables indexed by technique.
constexpr int kTechniques = 4;
// Twice the number of techniques, so two materials share each one: 1 and 5 are both alpha-blended
// and differ only in their picture. A change of material therefore does not have to mean a change
// of program.
constexpr int kMaterials = 8;
constexpr int kTextureSize = 16;

// placement holds the scale in xy and the offset in zw. With the first quad's 0.05 and -0.9, a
// position x of 1 lands at 0.05 - 0.9 = -0.85. The depth is fixed at 0.0, so the quads lie in one
// plane.
constexpr const char* kVertexShader = R"(#version 120
attribute vec3 position;
attribute vec2 texcoord;
uniform vec4 placement;
varying vec2 uv;
void main()
{
    gl_Position = vec4(position.xy * placement.xy + placement.zw, 0.0, 1.0);
    uv = texcoord;
}
)";

// In the order opaque, blended, additive, alpha-tested, the same as kStateFiles and kTable. The
// blended shader writes a constant alpha of 0.5, so its pixels mix half and half whatever the
// picture's alpha is. The additive one scales by 0.25 so that overlapping quads take longer to
// saturate. The texts differ, so a change of technique is a change of program.
const char* const kFragmentShaders[kTechniques] = {
    "#version 120\nuniform vec4 color;\nuniform sampler2D picture;\nvarying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(picture, uv) * color; }\n",
    "#version 120\nuniform vec4 color;\nuniform sampler2D picture;\nvarying vec2 uv;\n"
    "void main() { gl_FragColor = vec4(texture2D(picture, uv).rgb * color.rgb, 0.5); }\n",
    "#version 120\nuniform vec4 color;\nuniform sampler2D picture;\nvarying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(picture, uv) * color * 0.25; }\n",
    "#version 120\nuniform vec4 color;\nuniform sampler2D picture;\nvarying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(picture, uv).bgra * color; }\n",
};

// The state file of each technique's pass: its attributes, parameters,
// render states and the sampler of its picture.
const char* const kStateFiles[kTechniques] = {
    // Opaque, as the table.
    "[Attributes]\nposition: POSITION\ntexcoord: TEXCOORD0\n"
    "[Uniforms]\nplacement: vector,1,renderable\ncolor: vector,1,renderable\nPicture: texture,1,material\n"
    "[RenderStates]\nAlphaBlendEnable: False\nZEnable: True\nZWriteEnable: True\nCullMode: None\n"
    "[picture]\nTexture: Picture\nAddressU: Wrap\nAddressV: Wrap\nMagFilter: Linear\nMinFilter: Linear\n"
    "MipFilter: None\n",
    // Alpha-blended, as the shadows and menus.
    "[Attributes]\nposition: POSITION\ntexcoord: TEXCOORD0\n"
    "[Uniforms]\nplacement: vector,1,renderable\ncolor: vector,1,renderable\nPicture: texture,1,material\n"
    "[RenderStates]\nAlphaBlendEnable: True\nSrcBlend: SrcAlpha\nDestBlend: InvSrcAlpha\nZWriteEnable: False\n"
    "CullMode: CW\n"
    "[picture]\nTexture: Picture\nAddressU: Clamp\nAddressV: Clamp\nMagFilter: Linear\nMinFilter: Linear\n"
    "MipFilter: None\n",
    // Additive, as the explosions and the beam.
    "[Attributes]\nposition: POSITION\ntexcoord: TEXCOORD0\n"
    "[Uniforms]\nplacement: vector,1,renderable\ncolor: vector,1,renderable\nPicture: texture,1,material\n"
    "[RenderStates]\nAlphaBlendEnable: True\nSrcBlend: One\nDestBlend: One\nZWriteEnable: False\nCullMode: None\n"
    "[picture]\nTexture: Picture\nAddressU: Clamp\nAddressV: Wrap\nMagFilter: Point\nMinFilter: Point\n"
    "MipFilter: None\n",
    // Alpha-tested, as the leaves.
    "[Attributes]\nposition: POSITION\ntexcoord: TEXCOORD0\n"
    "[Uniforms]\nplacement: vector,1,renderable\ncolor: vector,1,renderable\nPicture: texture,1,material\n"
    "[RenderStates]\nAlphaBlendEnable: False\nAlphaTestEnable: True\nAlphaFunc: Greater\nAlphaRef: 128\n"
    "ZWriteEnable: True\nCullMode: CW\n"
    "[picture]\nTexture: Picture\nAddressU: Mirror\nAddressV: Wrap\nMagFilter: Linear\nMinFilter: Linear\n"
    "MipFilter: None\n",
};

// A material that feeds its own picture.
class BenchMaterial : public NMaterial
{
public:
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        // The parameter's name as the [Uniforms] section declares it; the lower-case "picture" is
        // the sampler in the shader. Being static, it is hashed on the first call only, which
        // BuildScene's own frame makes before any timing.
        static const NHashedString picture = NHashedString::FromText("Picture");
        if (parameter->mNameId == picture)
        {
            parameter->SetTexture(mTextureId);
            return true;
        }
        // Any parameter but the picture goes to the base class, whose answer is passed on
        // unchanged.
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    }

    // The id under which MakeBenchTexture registered the picture with the texture manager. The
    // hand-written loop finds the device texture through the same id.
    NHashedString mTextureId;
};

// A quad placed and coloured by its own parameters.
class BenchMesh : public NMesh
{
public:
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override
    {
        // Both are declared as "renderable" parameters in the state files, so they come from the
        // mesh and not from the material. They differ per quad, which is why the hand-written loop
        // also sends both for each draw.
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

    // Scale x, scale y, offset x, offset y, as the vertex shader reads them. The hand-written loop
    // keeps pointers to this array and to mColour, so the mesh must outlive its draws.
    float mPlacement[4] = {};
    float mColour[4] = {};
};

struct Scene : GLBenchContext
{
    std::unique_ptr<NEffect> effects[2];
    std::unique_ptr<BenchMaterial> materials[kMaterials];
    // Held by pointer so that a mesh keeps its address when the vector grows: the groups and the
    // hand-written loop refer to meshes by raw pointer.
    std::vector<std::unique_ptr<BenchMesh>> meshes;
    NRenderTarget* target = nullptr;
};

Scene* gScene = nullptr;

// Builds the one pass of a technique from the shared vertex shader and the technique's own
// fragment shader and state file. The pass comes back as a raw pointer, which BuildScene puts into
// its technique.
NGLPass* MakeBenchPass(NGLDevice& device, int technique)
{
    auto* pass = new NGLPass();
    NProgramBuild build;
    const char* fragment = kFragmentShaders[technique];
    device.BuildProgram(kVertexShader, strlen(kVertexShader), fragment, strlen(fragment), build);
    pass->mProgram = build.mProgram;
    pass->mVertexShader = build.mVertexShader;
    pass->mFragmentShader = build.mFragmentShader;
    pass->CatalogueUniforms(device);
    ReadPassStates(*pass, kStateFiles[technique], strlen(kStateFiles[technique]));
    return pass;
}

// A picture of its own for each material: stripes of two colours.
NHashedString MakeBenchTexture(NRenderer& renderer, int index)
{
    // Four bytes per pixel, 16 * 16 * 4 = 1024 in all. The pixel at x 3, y 2 starts at byte (2 *
    // 16 + 3) * 4 = 140.
    std::vector<uint8_t> pixels(size_t(kTextureSize) * kTextureSize * 4);
    for (int y = 0; y < kTextureSize; ++y)
    {
        for (int x = 0; x < kTextureSize; ++x)
        {
            uint8_t* pixel = &pixels[(size_t(y) * kTextureSize + x) * 4];
            // Bands four texels wide that slant more as the index grows. Index 0 ignores y and
            // gives upright stripes; with index 1, row 4 is shifted by one whole band, so its
            // first texel has the other colour.
            const bool stripe = ((x + y * index) / 4) % 2 == 0;
            // The cast keeps the low eight bits: for index 7, 40 * 7 = 280 becomes 24. The eight
            // values still differ, so no two materials get the same picture.
            pixel[0] = uint8_t(stripe ? 40 * index : 255);
            pixel[1] = uint8_t(stripe ? 255 - 30 * index : 64);
            pixel[2] = uint8_t(stripe ? 128 : 20 * index);
            // The alpha-tested technique depends on these two values: 255 passes its threshold of
            // 128 and 96 does not, so one set of stripes is cut out.
            pixel[3] = uint8_t(stripe ? 255 : 96);
        }
    }
    NArray<NTextureLevel> levels;
    // The level refers to the memory of pixels, so the vector has to stay alive and unresized
    // until CreateTexture has returned.
    levels.Add(NTextureLevel{kTextureSize, kTextureSize, pixels.data(), uint32_t(pixels.size())});
    char name[32];
    snprintf(name, sizeof(name), "BenchPicture%d", index);
    const NHashedString id = NHashedString::FromText(name);
    NTextureMgr::GetInstance()->SetFromData(
        renderer.CreateTexture(1, kTextureSize, kTextureSize, kTextureFormatARGB8, levels, 4, false), nullptr, id);
    return id;
}

bool BuildScene(Scene& scene)
{
    if (!scene.Start("RendererBench", 64, 64))
        return false;
    InstallGLStateAppliers(*scene.renderer);

    for (int e = 0; e < 2; ++e)
    {
        auto* table = new NGLTechniqueTable();
        for (int t = 0; t < 2; ++t)
        {
            auto* technique = new NGLTechnique();
            technique->mName = t == 0 ? "First" : "Second";
            // Effect e holds techniques 2 * e and 2 * e + 1. The additive one, index 2, is
            // therefore "First" of "BenchB".
            technique->mPasses.Add(MakeBenchPass(scene.device, 2 * e + t));
            table->mTechniques.Add(technique);
        }
        scene.effects[e] = std::make_unique<NEffect>(NHashedString::FromText(e == 0 ? "BenchA" : "BenchB"), table);
    }
    for (int m = 0; m < kMaterials; ++m)
    {
        const int technique = m % kTechniques;
        scene.materials[m] = std::make_unique<BenchMaterial>();
        // The inverse of the numbering above. Material 6 has technique 6 % 4 = 2, which is effect
        // 2 / 2 = 1 and, being even, "First". BM_HandWrittenLoop works out the same index from the
        // material's number, so the two must change together.
        scene.materials[m]->mDefaultBinding = scene.effects[technique / 2]->FindParameter(
            NHashedString::FromText(technique % 2 == 0 ? "First" : "Second"));
        scene.materials[m]->mTextureId = MakeBenchTexture(*scene.renderer, m);
    }

    // root > set target > clear, then three passes of four groups each.
    scene.target = new NRenderTarget(NHashedString::FromText("BenchTarget"), 64, 64, 2, false, false);
    auto* setter = scene.renderer->FindOrAddPass<NRenderPass_SetTarget>(NHashedString::FromText("BenchSetter"));
    setter->mTarget = scene.target;
    scene.renderer->GetRootPass()->mChildren.Add(setter);
    auto* clear = scene.renderer->FindOrAddPass<NRenderPass_Clear>(NHashedString::FromText("BenchClear"));
    clear->mClearColor = clear->mClearDepth = true;
    // The clear goes in before the draw passes, since the children are meant to run in the order
    // they are added.
    setter->mChildren.Add(clear);
    for (int g = 0; g < kGroups; ++g)
    {
        char name[32];
        // Groups 0 to 3 give "BenchDraw0", 4 to 7 "BenchDraw1" and 8 to 11 "BenchDraw2". Four
        // groups thus find the same pass, and AddUnique below keeps it from becoming a child of
        // the setter four times.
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
            // Numbers the quads through all groups, 0 to 299: quad 3 of group 2 is 2 * 25 + 3 =
            // 53.
            const int n = g * kPerGroup + i;
            // 7 and 8 have no common factor, so eight quads in a row take eight different
            // materials: 0, 7, 6, 5, 4, 3, 2, 1. Neighbours never share a technique as they are
            // added, which gives the sort of each group real work. A step of 4 would use two
            // materials only.
            mesh->mMaterial = scene.materials[(n * 7) % kMaterials].get();
            // The offsets run from -0.9 to 0.894 in x and to 0.595 in y for quad 299, so the quads
            // form a diagonal row of small overlapping shapes inside the target.
            const float placement[4] = {0.05f, 0.05f, -0.9f + 0.006f * float(n), -0.9f + 0.005f * float(n)};
            // The three remainders make the colour differ from quad to quad: quad 8 gets 0.6,
            // 0.667 and 0.143. Alpha stays 1, so the alpha test sees the picture's alpha
            // unchanged.
            const float colour[4] = {float(n % 5) / 5.0f, float(n % 3) / 3.0f, float(n % 7) / 7.0f, 1.0f};
            memcpy(mesh->mPlacement, placement, sizeof(placement));
            memcpy(mesh->mColour, colour, sizeof(colour));
            // The group gets a raw pointer while scene.meshes takes over the ownership just below.
            // The move leaves the mesh where it is, so the pointer stays good.
            group->Add(mesh.get());
            scene.meshes.push_back(std::move(mesh));
        }
    }
    // One frame sorts the groups; the hand-written loop draws in that order.
    scene.renderer->RenderFrame();
    // Waits for the device, so that what the first frame set going does not run on into the first
    // benchmark.
    glFinish();
    return true;
}

// The renderer is null when the start did not get that far, and then only Finish is left to do.
// Otherwise the buffers go back while the renderer still exists. Meshes point at materials, and
// materials at bindings inside the effects, so they are destroyed in that order.
void DestroyScene(Scene& scene)
{
    if (scene.renderer)
    {
        for (auto& mesh : scene.meshes)
            scene.renderer->ReleaseMeshBuffers(*mesh);
        scene.meshes.clear();
        for (auto& material : scene.materials)
            material.reset();
        for (auto& effect : scene.effects)
            effect.reset();
    }
    scene.Finish();
}

// The OpenGL calls of one frame, and how many set a value held already.
void CountCalls(benchmark::State& state, const std::function<void()>& frame)
{
    // Made here and not in the benchmark's loop, so its bookkeeping stays out of the measured
    // times.
    GLCallCounter counter(gScene->device);
    frame();
    // Drops the counts of the first frame. The second one then starts from the state that a frame
    // like it left behind, as in the timed loop, and not from whatever came before.
    counter.ResetCounts();
    frame();
    state.counters["gl_calls"] = double(counter.GetCalls());
    state.counters["gl_calls_per_draw"] = double(counter.GetCalls()) / double(counter.GetDraws());
    state.counters["redundant"] = double(counter.GetRedundantStates() + counter.GetRedundantUniforms());
}

void BM_Renderer(benchmark::State& state)
{
    for (auto _ : state)
    {
        gScene->renderer->RenderFrame();
        glFinish();
    }
    // An item is one draw, 300 to a frame, so the reported rate is draws per second and can be
    // compared between the benchmarks.
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
    CountCalls(state, [] { gScene->renderer->RenderFrame(); });
}
BENCHMARK(BM_Renderer)->Unit(benchmark::kMicrosecond);

void BM_RendererWithoutDevice(benchmark::State& state)
{
    // Lives in this function only, so the real device must be the backend again before the return;
    // otherwise the renderer would keep a dangling pointer. There is no glFinish in this loop
    // because the frames give the device nothing to finish.
    SilentDevice silent;
    gScene->renderer->SetBackend(&silent);
    for (auto _ : state)
        gScene->renderer->RenderFrame();
    gScene->renderer->SetBackend(&gScene->device);
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}
BENCHMARK(BM_RendererWithoutDevice)->Unit(benchmark::kMicrosecond);

// How a technique's pass draws in the hand-written loop: its program and the
// render states its state file names, as OpenGL values.
struct HandTechnique
{
    // The program and the four locations are filled in from the linked pass; the fields from blend
    // on are copied from kTable. source and destination count only when blend is true.
    GLuint program;
    GLint positionLocation;
    GLint texcoordLocation;
    GLint placementLocation;
    GLint colourLocation;
    bool blend;
    GLenum source;
    GLenum destination;
    bool alphaTest;
    bool depthWrite;
    bool cull;
};

// One draw of the hand-written loop, everything looked up beforehand.
struct HandDraw
{
    // Points into the techniques array of BM_HandWrittenLoop. The loop compares these addresses to
    // see a change of technique, so draws of one technique must share one entry.
    const HandTechnique* technique;
    GLuint texture;
    GLuint positions;
    GLuint texcoords;
    GLuint indices;
    GLsizei count;
    const float* placement;
    const float* colour;
};

// The device's name of the first stream with this usage that has a buffer, or 0, which is OpenGL's
// name for no buffer.
GLuint StreamOf(const NVertexBuffer& buffer, uint32_t usage)
{
    for (uint32_t i = 0; i < buffer.mStreamCount; ++i)
    {
        if (buffer.mUsages[i] == usage && buffer.mStreams[i])
            return buffer.mStreams[i]->mName;
    }
    return 0;
}

void BM_HandWrittenLoop(benchmark::State& state)
{
    // Rows in the order of kStateFiles, restating their render states by hand: a change there has
    // to be repeated here, or the two loops no longer draw the same thing. The zeros stand until
    // the program is known.
    const HandTechnique kTable[kTechniques] = {
        {0, 0, 0, 0, 0, false, GL_ONE, GL_ZERO, false, true, false},
        {0, 0, 0, 0, 0, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false, false, true},
        {0, 0, 0, 0, 0, true, GL_ONE, GL_ONE, false, false, false},
        {0, 0, 0, 0, 0, false, GL_ONE, GL_ZERO, true, true, true},
    };
    HandTechnique techniques[kTechniques];
    std::vector<HandDraw> draws;
    for (int g = 0; g < kGroups; ++g)
    {
        char name[32];
        snprintf(name, sizeof(name), "BenchGroup%d", g);
        NRenderGroup* group = gScene->renderer->FindRenderGroup(NHashedString::FromText(name));
        for (NRenderableInterface* renderable : group->GetRenderables())
        {
            // The casts hold because BuildScene puts nothing but BenchMesh and BenchMaterial
            // objects into these groups.
            auto* mesh = static_cast<BenchMesh*>(renderable);
            auto* material = static_cast<BenchMaterial*>(mesh->GetMaterial());
            NGLTechnique* technique = material->GetTechnique(gNullNameId)->mTechnique;
            NGLPass* pass = technique->mPasses[0];
            int index = 0;
            for (int m = 0; m < kMaterials; ++m)
            {
                // A material does not know its number, so it is searched for by address. Materials
                // 2 and 6 both give index 2.
                if (gScene->materials[m].get() == material)
                    index = m % kTechniques;
            }
            HandTechnique& hand = techniques[index];
            // Runs again for each draw of the technique and writes the same values, so pointers
            // taken earlier to this entry stay right.
            hand = kTable[index];
            hand.program = pass->mProgram;
            hand.positionLocation = glGetAttribLocation(pass->mProgram, "position");
            hand.texcoordLocation = glGetAttribLocation(pass->mProgram, "texcoord");
            hand.placementLocation = glGetUniformLocation(pass->mProgram, "placement");
            hand.colourLocation = glGetUniformLocation(pass->mProgram, "color");
            const NVertexBuffer& buffer = *mesh->mVertexBuffer;
            draws.push_back({&hand, NTextureMgr::GetInstance()->Find(material->mTextureId)->mDeviceTexture->mName,
                             StreamOf(buffer, kVertexUsagePosition), StreamOf(buffer, kVertexUsageTexCoord0),
                             mesh->mIndexBuffer->mBuffer->mName,
                             static_cast<GLsizei>(mesh->mIndexBuffer->mIndexCount), mesh->mPlacement,
                             mesh->mColour});
        }
    }
    // Every sampler reads unit 0; the attribute arrays stay on and the
    // alpha test keeps its one function.
    for (const HandTechnique& technique : techniques)
    {
        // glUniform1i sets the uniform of the program in use, so the program has to be selected
        // first. The value stays with the program, and the frame need not send it again.
        glUseProgram(technique.program);
        glUniform1i(glGetUniformLocation(technique.program, "picture"), 0);
        glEnableVertexAttribArray(GLuint(technique.positionLocation));
        glEnableVertexAttribArray(GLuint(technique.texcoordLocation));
    }
    // The state file's "Greater" and 128 on OpenGL's scale of 0 to 1, about 0.502. A texel alpha
    // of 96 is about 0.376 and is dropped; 255 is 1.0 and is drawn.
    glAlphaFunc(GL_GREATER, 128.0f / 255.0f);
    const GLuint framebuffer = gScene->target->mFramebuffer->mName;
    const auto frame = [&] {
        // The calls go through the device's table and not straight to OpenGL, because that is
        // where CountCalls can count them.
        const NGLEntryPoints& gl = gScene->device.GetEntryPoints();
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        gl.Viewport(0, 0, 64, 64);
        gl.Scissor(0, 0, 64, 64);
        // glClear leaves depth alone while depth writes are off, and the last draw of the frame
        // before may have turned them off.
        gl.DepthMask(GL_TRUE);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.ActiveTexture(GL_TEXTURE0);
        // Null makes the first draw set its states whatever the frame before ended with. The 0
        // below does the same for the texture, as no generated texture has that name.
        const HandTechnique* current = nullptr;
        GLuint texture = 0;
        for (const HandDraw& draw : draws)
        {
            const HandTechnique& technique = *draw.technique;
            if (&technique != current)
            {
                gl.UseProgram(technique.program);
                if (!current || current->blend != technique.blend)
                    (technique.blend ? gl.Enable : gl.Disable)(GL_BLEND);
                // The comparison is with the technique before, even if that one did not blend and
                // its factors were never sent. This works because the rows without blending hold
                // GL_ONE, GL_ZERO, a pair no blending row uses: after an opaque draw the factors
                // are sent again. A blending row with that pair could be skipped wrongly.
                if (technique.blend && (!current || current->source != technique.source ||
                                        current->destination != technique.destination))
                    gl.BlendFunc(technique.source, technique.destination);
                if (!current || current->alphaTest != technique.alphaTest)
                    (technique.alphaTest ? gl.Enable : gl.Disable)(GL_ALPHA_TEST);
                if (!current || current->depthWrite != technique.depthWrite)
                    gl.DepthMask(technique.depthWrite ? GL_TRUE : GL_FALSE);
                if (!current || current->cull != technique.cull)
                    (technique.cull ? gl.Enable : gl.Disable)(GL_CULL_FACE);
                current = &technique;
            }
            if (draw.texture != texture)
            {
                gl.BindTexture(GL_TEXTURE_2D, draw.texture);
                texture = draw.texture;
            }
            // glVertexAttribPointer records the buffer bound at that moment, so each bind must
            // stand directly before its pointer call. The null pointer is then an offset of 0 into
            // that buffer.
            gl.BindBuffer(GL_ARRAY_BUFFER, draw.positions);
            gl.VertexAttribPointer(GLuint(technique.positionLocation), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            gl.BindBuffer(GL_ARRAY_BUFFER, draw.texcoords);
            gl.VertexAttribPointer(GLuint(technique.texcoordLocation), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indices);
            // Uniforms belong to the program, and quads of one technique share it, so leaving
            // these out would draw a quad with its predecessor's place and colour.
            gl.Uniform4fv(technique.placementLocation, 1, draw.placement);
            gl.Uniform4fv(technique.colourLocation, 1, draw.colour);
            // With an index buffer bound, the null pointer means its start. The indices are read
            // as 16-bit values.
            gl.DrawElements(GL_TRIANGLES, draw.count, GL_UNSIGNED_SHORT, nullptr);
        }
    };
    for (auto _ : state)
    {
        frame();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
    CountCalls(state, frame);
    // The renderer draws next with the state this loop left.
    gScene->device.ForgetState();
}
BENCHMARK(BM_HandWrittenLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Scene scene;
    // Set before the run starts, as the two lambdas and the benchmark functions take no scene of
    // their own. The scene lives on main's stack and so outlasts them all.
    gScene = &scene;
    return RunGLBenchmarks(
        argc, argv, "RendererBench", [] { return BuildScene(*gScene); }, [] { DestroyScene(*gScene); });
}
