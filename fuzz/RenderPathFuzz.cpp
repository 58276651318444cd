// Render paths come from packages and loose files beside the program (NDD-XML
// here, the text the definition compiler reads): any tree of elements, its
// first top-level elements loaded as the engine's file and the rest as the
// game's, must leave passes that never hold themselves, and the frame drawn
// through them must end.

#include "fuzz/FuzzInput.h"

#include "core/NTreeMap.h"
#include "data/NDefNode.h"
#include "entity/CreatorChains.h"
#include "render/NPassMaterials.h"
#include "render/NRenderPass.h"
#include "render/NRenderPathLoader.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"
#include "tests/render/FakeRenderBackend.h"
#include "tests/render/NullWindow.h"
#include "tools/NddXml.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The recording device without the pixels: a path may ask for targets of
// thousands of pixels a side.
class PathDevice : public FakeRenderBackend
{
public:
    NGLTexture* CreateTexture(int32_t, int32_t width, int32_t height, int32_t internalFormat,
                              const NArray<NTextureLevel>&, uint32_t, bool) override
    {
        return new NGLTexture(mNextName++, width, height, internalFormat, 0);
    }
    void UploadTextureData(NGLTexture* texture) override { texture->mPendingPixels.reset(); }
    void ReadTexture(const NGLTexture*, uint8_t*) override {}
};

// Whether pass is its own descendant somewhere below: a walk that meets a
// pass already on its way down. The way down is a few passes long, kept in
// one array rather than a node per pass.
bool HoldsItself(const NRenderPassInterface* pass, std::vector<const NRenderPassInterface*>& onPath)
{
    const auto* holder = DynamicCast<NRenderPass_Subpasses>(pass);
    if (!holder)
        return false;
    if (std::find(onPath.begin(), onPath.end(), holder) != onPath.end())
        return true;
    onPath.push_back(holder);
    for (const NRenderPassInterface* child : holder->mChildren)
    {
        if (HoldsItself(child, onPath))
            return true;
    }
    onPath.pop_back();
    return false;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NDefNode whole;
    std::string error;
    if (!ParseNddXml(std::span<const uint8_t>(data, size), "fuzz", whole, error))
        return 0;
    static const bool registered = [] {
        RenderPathParserList.AddUnique(&NRenderPathLoader::ParseElement);
        MaterialCreatorList.AddUnique(&CreateEnginePassMaterial);
        return true;
    }();
    (void)registered;

    // The children are moved over whole rather than copied.
    NArray<NDefNode>& children = whole.GetChildren();
    const uint32_t engineCount = children.GetCount() / 2;
    NDefNode engine;
    NDefNode game;
    engine.GetChildren().SetCount(engineCount);
    game.GetChildren().SetCount(children.GetCount() - engineCount);
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        (i < engineCount ? engine.GetChild(i) : game.GetChild(i - engineCount)) = std::move(children[i]);
    PathDevice device;
    NullWindow window;
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->SetBackend(&device);
    if (!renderer->Init(&window, 640, 480))
        std::abort();
    renderer->LoadRenderPathNode(engine);
    renderer->LoadRenderPathNode(game);
    std::vector<const NRenderPassInterface*> onPath;
    if (HoldsItself(renderer->GetRootPass(), onPath))
        std::abort();
    const auto* root = renderer->GetPasses().GetRoot();
    for (const auto* node = root ? root->Leftmost() : nullptr; node; node = node->Successor())
    {
        onPath.clear();
        if (HoldsItself(node->GetValue(), onPath))
            std::abort();
    }
    renderer->RenderFrame();
    NShaderMgr::DestroyInstance();
    NTextureMgr::DestroyInstance();
    NRenderer::DestroyInstance();
    return 0;
}
