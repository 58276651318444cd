/*
 * Builds render passes, groups, targets, quads and materials from a tree of definition nodes and
 * hangs them together. LoadRenderPathNode hands the root to CreateElements, which makes a node's
 * own element first, then its children's, and links each child once the child's own subtree is
 * done. CreateElement asks the parsers in RenderPathParserList; ParseElement picks a function by
 * the node's name. Passes and groups are kept by the renderer under their names, so a node with a
 * known name changes the existing object. Order in the file counts: a target or an anchor must
 * exist before the node that names it.
 */
#include "render/NRenderPathLoader.h"

#include "app/NAppDrawing.h"
#include "core/NColor.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "data/NConfigVar.h"
#include "data/NDefNode.h"
#include "entity/CreatorChains.h"
#include "render/NMaterial.h"
#include "render/NRenderGroup.h"
#include "render/NRenderPass.h"
#include "render/NRenderTarget.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/NTexture.h"
#include "render/ProceduralMesh.h"
#include "render/TextureFormat.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

// Asked in order, and the first parser to return an element wins, so an earlier entry can take
// over a node name from a later one.
NArray<RenderPathParserFn> RenderPathParserList;

namespace
{
using KeywordFn = NRenderPathAsset* (*)(const NDefNode& node, const NArray<NRenderPathAsset*>& enclosing);

// Largest render target a path may ask for, in pixels and in screens.
constexpr int32_t kMaxTargetSide = 16384;
constexpr float kMaxTargetFraction = 4.0f;

void Report(const char* text)
{
    ReportFileProblem(FormatTempString("Render path: %s", text));
}

const NString& Attribute(const NDefNode& node, NHashedString key)
{
    return node.GetAttribute(key);
}

bool Has(const NDefNode& node, NHashedString key)
{
    return node.HasAttribute(key);
}

NHashedString NameOf(const NDefNode& node)
{
    return Attribute(node, FixedName<"Name">()).ToHashedString();
}

// A bool attribute; a missing one leaves value as it is.
void ReadBool(const NDefNode& node, NHashedString key, bool& value)
{
    if (Has(node, key))
        value = Attribute(node, key).ToBool();
}

// Decides whether a size is in screens or in pixels. Just the last byte is looked at, so a space
// after the sign makes it a pixel size.
bool EndsInPercent(const NString& text)
{
    return text.GetByteLength() > 0 && text.GetText()[text.GetByteLength() - 1] == '%';
}

// "Width" or "Height": "100%" when missing or empty.
NString SizeText(const NDefNode& node, NHashedString key)
{
    const NString& text = Attribute(node, key);
    return text.IsEmpty() ? NString("100%") : text;
}

// One hexadecimal pair; characters that are no hex digit count as 0.
uint8_t HexPair(const char* text)
{
    // The pair "7f" gives 16 * 7 + 15 = 127, and "g1" gives 1.
    return static_cast<uint8_t>(16 * std::max(HexDigitValue(text[0]), 0) + std::max(HexDigitValue(text[1]), 0));
}

// "#rrggbbaa" (missing parts: black, alpha 255), or the four floats of the
// configuration variable "Section.Key" (or "Key" of the unnamed section).
void ReadColour(const NString& text, uint8_t rgba[4])
{
    const char* chars = text.GetText();
    const size_t length = text.GetByteLength() > 0 ? static_cast<size_t>(text.GetByteLength()) : 0;
    if (length > 0 && chars[0] == '#')
    {
        // A pair counts only when both its digits are there: "#ff80" has length 5 and gives 255,
        // 128, 0, 255, while in "#ff8" the lone 8 is dropped and green is 0.
        rgba[0] = length > 2 ? HexPair(chars + 1) : 0;
        rgba[1] = length > 4 ? HexPair(chars + 3) : 0;
        rgba[2] = length > 6 ? HexPair(chars + 5) : 0;
        rgba[3] = length > 8 ? HexPair(chars + 7) : 255;
        return;
    }
    NArray<NString> parts;
    NString::Split(text, NString("."), parts);
    NHashedString section = gNullNameId;
    NHashedString key = parts.GetCount() > 0 ? parts[0].ToHashedString() : gEmptyNameId;
    if (parts.GetCount() >= 2)
    {
        section = parts[0].ToHashedString();
        key = parts[1].ToHashedString();
    }
    const float* value = NConfigVarMgr::GetInstance().GetVar(section, key).mValue.mVec4;
    const NColor32 packed = NColor(value[0], value[1], value[2], value[3]).ToRGBA8();
    rgba[0] = packed.r;
    rgba[1] = packed.g;
    rgba[2] = packed.b;
    rgba[3] = packed.a;
}

// The pass of class T under the node's name, its "Visible" read; null (the
// element left out) when the name belongs to a pass of another class.
template <class T>
T* FindPass(const NDefNode& node)
{
    // A second node with the same name gets the same pass, so what it does not mention keeps its
    // earlier value.
    T* pass = NRenderer::GetInstance()->FindOrAddPass<T>(NameOf(node));
    if (!pass)
    {
        Report(FormatTempString("\"%s\" names a pass of another kind; left out",
                                Attribute(node, FixedName<"Name">()).GetText()));
        return nullptr;
    }
    ReadBool(node, FixedName<"Visible">(), pass->mEnabled);
    return pass;
}

// Whether target is pass itself or lies somewhere below it: hanging pass into
// target would make a pass its own descendant, and drawing it would never end.
bool Holds(NRenderPass_Subpasses* pass, const NRenderPassInterface* target)
{
    // Walks the passes with a stack of its own instead of recursion. The seen set visits a pass
    // that hangs under several parents once, and ends the walk even if the links form a ring.
    std::vector<NRenderPass_Subpasses*> open{pass};
    std::unordered_set<const NRenderPass_Subpasses*> seen{pass};
    while (!open.empty())
    {
        NRenderPass_Subpasses* at = open.back();
        open.pop_back();
        if (at == target)
            return true;
        for (NRenderPassInterface* child : at->mChildren)
        {
            auto* below = DynamicCast<NRenderPass_Subpasses>(child);
            if (below && seen.insert(below).second)
                open.push_back(below);
        }
    }
    return false;
}

void ReportCycle(const NRenderPass_Subpasses& pass, const NRenderPass_Subpasses& into)
{
    Report(FormatTempString("pass \"%s\" cannot go into \"%s\", which is itself or lies inside it; left out",
                            pass.mNameId.GetText(), into.mNameId.GetText()));
}

// Inserts child before the entry at index, moving the later ones up; an index past the end
// appends. A negative index is raised to 0 before the cast to unsigned, which would otherwise turn
// -1 into a huge index and append the child.
void InsertChild(NRenderPass_Subpasses& parent, NRenderPassInterface* child, int32_t index)
{
    NArray<NRenderPassInterface*>& children = parent.mChildren;
    if (index < 0)
        index = 0;
    if (static_cast<uint32_t>(index) >= children.GetCount())
    {
        children.Add(child);
        return;
    }
    // The last entry is doubled to grow the list, then the others shift from the back. Putting X
    // at 1 in [A, B, C] goes through [A, B, C, C] and [A, B, B, C] to [A, X, B, C]. An empty list
    // took the branch above, so the count minus 1 cannot wrap.
    children.Add(children[children.GetCount() - 1]);
    for (uint32_t i = children.GetCount() - 2; i > static_cast<uint32_t>(index); --i)
        children[i] = children[i - 1];
    children[static_cast<uint32_t>(index)] = child;
}

// Makes a plain pass and, with an "Anchor", inserts it into a pass that exists already instead of
// leaving it for the root. When anchoring fails the pass is still returned, so its children are
// linked into it as usual.
NRenderPathAsset* ParsePass(const NDefNode& node, const NArray<NRenderPathAsset*>&)
{
    NRenderer* renderer = NRenderer::GetInstance();
    auto* pass = FindPass<NRenderPass_Subpasses>(node);
    if (!pass || !Has(node, FixedName<"Anchor">()))
        return pass;
    // Never run unless the anchor exists: an anchored pass is kept out of the root.
    pass->mAnchored = true;
    auto* anchor =
        renderer->GetRenderPass<NRenderPass_Subpasses>(Attribute(node, FixedName<"Anchor">()).ToHashedString());
    if (!anchor)
    {
        Report(FormatTempString("pass \"%s\" anchors to \"%s\", which is no pass; left out",
                                Attribute(node, FixedName<"Name">()).GetText(),
                                Attribute(node, FixedName<"Anchor">()).GetText()));
        return pass;
    }
    if (Holds(pass, anchor))
    {
        ReportCycle(*pass, *anchor);
        return pass;
    }
    // "end" gives the current child count, which InsertChild takes as an append, and "start" gives
    // 0. Other text is read as a number, where 2 puts the pass before the third child.
    const NString& location = Attribute(node, FixedName<"Location">());
    int32_t index = 0;
    if (location.EqualsNoCase("end"))
        index = static_cast<int32_t>(anchor->mChildren.GetCount());
    else if (!location.EqualsNoCase("start"))
        index = location.ToInt();
    InsertChild(*anchor, pass, index);
    // GoverningTargetPass climbs this link, so a post quad inside the anchored pass can find a
    // set-target pass at or above the anchor.
    pass->mParent = anchor;
    return pass;
}

NRenderPathAsset* ParseDraw(const NDefNode& node, const NArray<NRenderPathAsset*>&)
{
    return FindPass<NRenderPass_DrawGroups>(node);
}

NRenderPathAsset* ParseSetTarget(const NDefNode& node, const NArray<NRenderPathAsset*>&)
{
    auto* pass = FindPass<NRenderPass_SetTarget>(node);
    if (!pass)
        return nullptr;
    const NHashedString target = Attribute(node, FixedName<"Target">()).ToHashedString();
    // Without a target name mTarget stays as it is: null, the back buffer, in a new pass, or the
    // earlier target in a pass named before.
    if (target == gNullNameId || target == gEmptyNameId)
        return pass;
    // A target is named by the texture it registered, so it comes first in the file.
    const NTexture* texture = NTextureMgr::GetInstance()->Find(target);
    if (texture && texture->GetRenderTarget())
        pass->mTarget = texture->GetRenderTarget();
    else
        Report(FormatTempString("\"%s\" names no render target made before it",
                                Attribute(node, FixedName<"Target">()).GetText()));
    return pass;
}

NRenderPathAsset* ParseSetViewport(const NDefNode& node, const NArray<NRenderPathAsset*>&)
{
    auto* pass = FindPass<NRenderPass_SetViewport>(node);
    if (!pass)
        return nullptr;
    // Each key is paired with the field it sets, and only attributes that are present are written.
    // In a new pass, X and W of one half give the right half of the target, with Y and H still 0
    // and 1.
    const struct
    {
        NHashedString mKey;
        float* mValue;
    } fields[] = {{FixedName<"X">(), &pass->mViewport.mX}, {FixedName<"Y">(), &pass->mViewport.mY},
                  {FixedName<"W">(), &pass->mViewport.mW}, {FixedName<"H">(), &pass->mViewport.mH},
                  {FixedName<"N">(), &pass->mViewport.mN}, {FixedName<"F">(), &pass->mViewport.mF}};
    for (const auto& field : fields)
    {
        if (Has(node, field.mKey))
            *field.mValue = Attribute(node, field.mKey).ToFloatPercent();
    }
    return pass;
}

NRenderPathAsset* ParseClear(const NDefNode& node, const NArray<NRenderPathAsset*>&)
{
    auto* pass = FindPass<NRenderPass_Clear>(node);
    if (!pass)
        return nullptr;
    if (Has(node, FixedName<"Color">()))
    {
        pass->mClearColor = true;
        ReadColour(Attribute(node, FixedName<"Color">()), pass->mColor);
    }
    if (Has(node, FixedName<"Depth">()))
    {
        pass->mClearDepth = true;
        pass->mDepth = Attribute(node, FixedName<"Depth">()).ToFloatPercent();
    }
    return pass;
}

NRenderPathAsset* ParseGroup(const NDefNode& node, const NArray<NRenderPathAsset*>&)
{
    NRenderGroup* group = NRenderer::GetInstance()->FindOrAddRenderGroup(NameOf(node));
    ReadBool(node, FixedName<"Visible">(), group->mVisible);
    if (Has(node, FixedName<"Callback">()))
    {
        // A name the map does not hold leaves mSort unchanged, so a sort function has to be
        // registered before the path that names it is loaded.
        if (const auto* sort =
                RenderGroupCallbackMap.FindNode(Attribute(node, FixedName<"Callback">()).ToHashedString()))
            group->mSort = sort->GetValue();
    }
    return group;
}

// Stands for keywords that are known but make no element here. The null result lets CreateElement
// ask the next parser, and if none answers, the node's children go to the enclosing element.
NRenderPathAsset* ParseNothing(const NDefNode&, const NArray<NRenderPathAsset*>&)
{
    return nullptr;
}

// The set-target pass a post quad draws under: the innermost enclosing one,
// else the first met going up from the outermost enclosing pass's parent.
NRenderPass_SetTarget* GoverningTargetPass(const NArray<NRenderPathAsset*>& enclosing)
{
    // The enclosing list is searched first because its elements need not be linked yet:
    // LinkElements runs after the children are made, so mParent may not lead from one to the next.
    // Counting down from the size and reading i - 1 keeps the unsigned index from wrapping.
    for (uint32_t i = enclosing.GetCount(); i > 0; --i)
    {
        if (auto* setter = DynamicCast<NRenderPass_SetTarget>(enclosing[i - 1]))
            return setter;
    }
    // Above the outermost enclosing pass only mParent leads on, set when that pass was anchored or
    // was linked before.
    auto* outermost = enclosing.GetCount() > 0 ? DynamicCast<NRenderPass_Subpasses>(enclosing[0]) : nullptr;
    for (NRenderPass_Subpasses* pass = outermost ? outermost->mParent : nullptr; pass; pass = pass->mParent)
    {
        if (auto* setter = DynamicCast<NRenderPass_SetTarget>(pass))
            return setter;
    }
    return nullptr;
}

NMesh* FullScreenMesh(int32_t width = 0, int32_t height = 0)
{
    auto* mesh = new NMesh();
    CreateFullScreenTriangle(*mesh, width, height);
    return mesh;
}

// Takes the quad's size from "Static", the governing pass's target or the node's own sizes, in
// that order. The caller gets a new mesh to own; null means that no size could be settled on.
NMesh* MakePostQuad(const NDefNode& node, const NArray<NRenderPathAsset*>& enclosing)
{
    bool isStatic = false;
    ReadBool(node, FixedName<"Static">(), isStatic);
    if (isStatic)
        return FullScreenMesh();
    NRenderPass_SetTarget* setter = GoverningTargetPass(enclosing);
    if (!setter)
        return nullptr;
    bool nonVirtual = false;
    ReadBool(node, FixedName<"NonVirtual">(), nonVirtual);
    if (setter->mTarget)
    {
        // A target sized by the screen passes its factors on, so the quad is described in the same
        // units; other targets give their size in pixels.
        if (auto* screenSized = DynamicCast<NResSensTarget>(setter->mTarget))
            return new NResSensQuad(screenSized->mWidthFactor, screenSized->mHeightFactor, nonVirtual);
        return FullScreenMesh(setter->mTarget->mWidth, setter->mTarget->mHeight);
    }
    NString width("100%");
    NString height("100%");
    // The sizes count only as a pair: with "Width" alone both stay at "100%".
    if (Has(node, FixedName<"Width">()) && Has(node, FixedName<"Height">()))
    {
        width = SizeText(node, FixedName<"Width">());
        height = SizeText(node, FixedName<"Height">());
    }
    const bool widthFraction = EndsInPercent(width);
    if (widthFraction != EndsInPercent(height))
        return nullptr;
    if (widthFraction)
        return new NResSensQuad(width.ToFloatPercent(), height.ToFloatPercent(), nonVirtual);
    return FullScreenMesh();
}

NRenderPathAsset* ParsePostQuad(const NDefNode& node, const NArray<NRenderPathAsset*>& enclosing)
{
    NMesh* quad = MakePostQuad(node, enclosing);
    if (!quad)
    {
        Report("a post quad with no target to size it after, or with one size in pixels and one in screens; "
               "left out");
        return nullptr;
    }
    // The renderer takes the quad over, since a group it is linked into only points at it.
    NRenderer::GetInstance()->AddOwnedMesh(quad);
    return quad;
}

NRenderPathAsset* ParsePostMaterial(const NDefNode& node, const NArray<NRenderPathAsset*>&)
{
    NHashedString classId = Attribute(node, FixedName<"Class">()).ToHashedString();
    NMaterial* material = nullptr;
    // Creators are asked in order until one makes a material. The test of material in the loop
    // condition keeps a later creator from overwriting the pointer, which would leak the first
    // material.
    for (uint32_t i = 0; i < MaterialCreatorList.GetCount() && !material; ++i)
    {
        if (MaterialCreatorFn creator = MaterialCreatorList[i])
            material = creator(&classId, node);
    }
    auto* post = DynamicCast<NPostMaterial>(material);
    if (!post)
    {
        Report(FormatTempString("no post-process material of the class \"%s\"; left out",
                                Attribute(node, FixedName<"Class">()).GetText()));
        delete material;
        return nullptr;
    }
    NRenderer::GetInstance()->AddOwnedObject(post);
    post->mSourceTextureId = Attribute(node, FixedName<"Source">()).ToHashedString();
    return post;
}

// Looks the text up among the fixed names first, ignoring case, then lets the application choose
// for "Default" and "Query". Unknown text, and those two without an application, give 0, which
// ParseRenderTarget passes on as the format.
int32_t TargetFormat(const NString& text, NHashedString name)
{
    static const struct
    {
        const char* mText;
        int32_t mFormat;
    } kFormats[] = {{"XRGB8", kTextureFormatXRGB8},     {"ARGB8", kTextureFormatARGB8},
                    {"ARGB16F", kTextureFormatARGB16F}, {"ARGB32F", kTextureFormatARGB32F},
                    {"R16F", kTextureFormatR16F},       {"ARGBHPM", kTextureFormatARGBHPM}};
    for (const auto& format : kFormats)
    {
        if (text.EqualsNoCase(format.mText))
            return format.mFormat;
    }
    NAppDrawing* app = NAppDrawing::Get();
    if (text.EqualsNoCase("Default"))
        return app ? app->GetDefaultRenderTargetFormat() : 0;
    if (text.EqualsNoCase("Query"))
        return app ? app->QueryRenderTargetFormat(name) : 0;
    return 0;
}

// Makes a target sized in screens or in pixels. Both sizes must be of the same kind and within the
// limits, so sides from 1 to 16384 pixels pass and 0 or 16385 does not; a size that fails falls
// through to the common report at the end.
NRenderPathAsset* ParseRenderTarget(const NDefNode& node, const NArray<NRenderPathAsset*>&)
{
    const NHashedString name = Has(node, FixedName<"Name">()) ? NameOf(node) : gNullNameId;
    const int32_t format = TargetFormat(Attribute(node, FixedName<"Format">()), name);
    bool mips = false;
    if (Attribute(node, FixedName<"Mips">()).EqualsNoCase("Query"))
    {
        NAppDrawing* app = NAppDrawing::Get();
        mips = app && app->QueryRenderTargetMips(name);
    }
    else
    {
        ReadBool(node, FixedName<"Mips">(), mips);
    }
    bool depthStencil = false;
    ReadBool(node, FixedName<"DepthStencil">(), depthStencil);
    const NString width = SizeText(node, FixedName<"Width">());
    const NString height = SizeText(node, FixedName<"Height">());
    const bool widthFraction = EndsInPercent(width);
    if (widthFraction != EndsInPercent(height))
    {
        Report(FormatTempString("render target \"%s\" has one size in pixels and one in screens; left out",
                                Attribute(node, FixedName<"Name">()).GetText()));
        return nullptr;
    }
    if (widthFraction)
    {
        const float widthFactor = width.ToFloatPercent();
        const float heightFactor = height.ToFloatPercent();
        if (widthFactor > 0.0f && heightFactor > 0.0f && widthFactor <= kMaxTargetFraction &&
            heightFactor <= kMaxTargetFraction)
            return new NResSensTarget(widthFactor, heightFactor, name, format, mips, depthStencil);
    }
    else
    {
        const int32_t pixelsWide = width.ToInt();
        const int32_t pixelsHigh = height.ToInt();
        if (pixelsWide >= 1 && pixelsHigh >= 1 && pixelsWide <= kMaxTargetSide && pixelsHigh <= kMaxTargetSide)
            return new NRenderTarget(name, pixelsWide, pixelsHigh, format, mips, depthStencil);
    }
    Report(FormatTempString("render target \"%s\" is %s x %s, a size no device makes; left out",
                            Attribute(node, FixedName<"Name">()).GetText(), width.GetText(), height.GetText()));
    return nullptr;
}

NTreeMap<NHashedString, KeywordFn>& Keywords()
{
    // Built on the first call, so the map exists whatever the order in which the program's static
    // objects are set up.
    static NTreeMap<NHashedString, KeywordFn> keywords;
    return keywords;
}

void RegisterKeywords()
{
    NTreeMap<NHashedString, KeywordFn>& keywords = Keywords();
    keywords.Set(FixedName<"pass">(), &ParsePass);
    keywords.Set(FixedName<"draw">(), &ParseDraw);
    keywords.Set(FixedName<"settarget">(), &ParseSetTarget);
    keywords.Set(FixedName<"setviewport">(), &ParseSetViewport);
    keywords.Set(FixedName<"clear">(), &ParseClear);
    keywords.Set(FixedName<"group">(), &ParseGroup);
    keywords.Set(FixedName<"renderable">(), &ParseNothing);
    keywords.Set(FixedName<"material">(), &ParseNothing);
    keywords.Set(FixedName<"postquad">(), &ParsePostQuad);
    keywords.Set(FixedName<"postmaterial">(), &ParsePostMaterial);
    keywords.Set(FixedName<"rendertarget">(), &ParseRenderTarget);
}
} // namespace

// Returns the elements that still need a parent: the node's own one, or its children's when it
// makes none. If a pass A holds an unknown node that holds a draw pass D, the unknown node returns
// D, and D is linked into A.
NArray<NRenderPathAsset*> NRenderPathLoader::CreateElements(const NDefNode& node,
                                                            const NArray<NRenderPathAsset*>& enclosing)
{
    NArray<NRenderPathAsset*> result;
    NRenderPathAsset* element = CreateElement(node, enclosing);
    // A copy, so that the new element is seen by this node's children and not by its siblings.
    NArray<NRenderPathAsset*> childEnclosing = enclosing;
    if (element)
    {
        result.Add(element);
        childEnclosing.Add(element);
    }
    for (uint32_t i = 0; i < node.GetChildCount(); ++i)
    {
        const NArray<NRenderPathAsset*> children = CreateElements(node.GetChild(i), childEnclosing);
        for (NRenderPathAsset* child : children)
        {
            if (element)
                LinkElements(child, element);
            else
                result.Add(child);
        }
    }
    return result;
}

NRenderPathAsset* NRenderPathLoader::CreateElement(const NDefNode& node, const NArray<NRenderPathAsset*>& enclosing)
{
    // The list is read again after each call: a parser may append parsers.
    for (uint32_t i = 0; i < RenderPathParserList.GetCount(); ++i)
    {
        if (RenderPathParserFn parser = RenderPathParserList[i])
        {
            if (NRenderPathAsset* element = parser(node.GetName(), node, enclosing))
                return element;
        }
    }
    return nullptr;
}

// Joins two finished elements according to their kinds; a pair that fits no case stays unlinked
// and is not reported.
void NRenderPathLoader::LinkElements(NRenderPathAsset* child, NRenderPathAsset* parent)
{
    // Tested before the plain pass because a draw pass is one too. A child that is no group goes
    // on to the next test, so a draw pass can also have child passes.
    if (auto* draw = DynamicCast<NRenderPass_DrawGroups>(parent))
    {
        if (auto* group = DynamicCast<NRenderGroup>(child))
        {
            // AddUnique keeps the group from standing in this pass twice when the path is loaded
            // again.
            draw->mGroups.AddUnique(group);
            return;
        }
    }
    if (auto* pass = DynamicCast<NRenderPass_Subpasses>(parent))
    {
        if (auto* childPass = DynamicCast<NRenderPass_Subpasses>(child))
        {
            if (Holds(childPass, pass))
            {
                ReportCycle(*childPass, *pass);
                return;
            }
            pass->mChildren.AddUnique(childPass);
            childPass->mParent = pass;
        }
        return;
    }
    if (auto* renderable = DynamicCast<NRenderableInterface>(parent))
    {
        // A renderable holds one material, so the last material child wins.
        if (auto* material = DynamicCast<NMaterialInterface>(child))
            renderable->mMaterial = material;
        return;
    }
    if (auto* group = DynamicCast<NRenderGroup>(parent))
    {
        if (auto* renderable = DynamicCast<NRenderableInterface>(child))
            group->Add(renderable);
    }
}

NRenderPathAsset* NRenderPathLoader::ParseElement(NHashedString name, const NDefNode& node,
                                                  const NArray<NRenderPathAsset*>& enclosing)
{
    if (Keywords().GetCount() == 0)
        RegisterKeywords();
    const auto* keyword = Keywords().FindNode(name);
    return keyword ? keyword->GetValue()(node, enclosing) : nullptr;
}

void NRenderer::LoadRenderPath(const char* fileName)
{
    NDefNode root;
    root.LoadFile(fileName);
    LoadRenderPathNode(root);
}

void NRenderer::LoadRenderPathNode(const NDefNode& root)
{
    const NArray<NRenderPathAsset*> elements = NRenderPathLoader::CreateElements(root, NArray<NRenderPathAsset*>());
    for (NRenderPathAsset* element : elements)
    {
        auto* pass = DynamicCast<NRenderPass_Subpasses>(element);
        // Anchored passes were given their place by ParsePass and must not run from the root as
        // well. Contains keeps a pass that is loaded a second time from being added twice.
        // Elements that are no pass do not go into the root.
        if (pass && !pass->mAnchored && mRootPass && !mRootPass->mChildren.Contains(pass))
            mRootPass->mChildren.Add(pass);
    }
}
