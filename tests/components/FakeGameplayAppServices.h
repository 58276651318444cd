/*
 * Forwards each virtual query to a std::function slot of its own and falls back to a neutral
 * answer while that slot is empty. All state lives in the slots, so assigning a freshly built
 * object clears every answer at once, which is how GameplayTestFixture resets it between tests.
 */
#pragma once
// The gameplay library's application services as a test fills them: each
// query a test sets answers through its function, the others as a program
// without that part would (no time, no camera, text unchanged, nothing told).

#include "components/GameplayAppServices.h"

#include <functional>

class FakeGameplayAppServices final : public NGameplayAppServices
{
public:
    std::function<float()> renderTime;
    std::function<bool()> interpolates;
    std::function<NCamera*()> camera;
    std::function<void(NEntity*)> addObject;
    std::function<NString(const NString&)> filterText;
    std::function<int32_t()> fixedTimeSeed;
    std::function<void(NHandle, NHandle, const NString&)> checkpointHint;
    std::function<NEntity*(NHashedString)> namedEntity;
    std::function<NMatrix()> viewProjection;
    std::function<NHashedString()> spriteGroup;
    std::function<NMesh*(NHashedString)> spriteSheet;
    std::function<NMaterial*(NHashedString)> spriteMaterial;
    std::function<bool(float&, float&)> scaledOutputSize;
    std::function<bool()> direct3DConventions;

    // The slot is tested before the call because calling an empty std::function throws. The
    // overrides below follow the same pattern.
    float RenderTime() override { return renderTime ? renderTime() : 0.0f; }
    bool Interpolates() override { return interpolates && interpolates(); }
    NCamera* Camera() override { return camera ? camera() : nullptr; }
    void AddObject(NEntity* entity) override
    {
        if (addObject)
            addObject(entity);
    }
    NString FilterText(const NString& text) override { return filterText ? filterText(text) : text; }
    int32_t FixedTimeSeed() override { return fixedTimeSeed ? fixedTimeSeed() : 0; }
    void CheckpointHint(NHandle component, NHandle reacher, const NString& hint) override
    {
        if (checkpointHint)
            checkpointHint(component, reacher, hint);
    }
    NEntity* NamedEntity(NHashedString name) override { return namedEntity ? namedEntity(name) : nullptr; }
    NMatrix ViewProjection() override { return viewProjection ? viewProjection() : NMatrix(); }
    NHashedString SpriteGroup() override
    {
        // The default is a real group name and not a null one, so code that looks up a group by
        // name still gets something to search for.
        return spriteGroup ? spriteGroup() : NHashedString::FromText("__VELK_Default_Group");
    }
    NMesh* SpriteSheet(NHashedString name) override { return spriteSheet ? spriteSheet(name) : nullptr; }
    NMaterial* SpriteMaterial(NHashedString name) override { return spriteMaterial ? spriteMaterial(name) : nullptr; }
    bool ScaledOutputSize(float& width, float& height) override
    {
        // Without a slot this returns false and leaves width and height as the caller set them, so
        // a caller must not read them as a size unless the result is true.
        return scaledOutputSize && scaledOutputSize(width, height);
    }
    bool Direct3DConventions() override { return direct3DConventions && direct3DConventions(); }
};
