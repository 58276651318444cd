/*
 * Turns the text files of an effect into technique records. ReadTechniqueList builds the named
 * techniques and passes from XML, and ReadPassStates fills one pass from its state text, sorting
 * the sections into attributes, render states and sampler settings. The uniform section is passed
 * over there and stays in the pass's state document; ParseUniformDeclaration decodes a single
 * value of that kind. Words are compared as name ids, with the fixed ones made once in function
 * statics. Render-state values are also gathered in a registry that all passes share.
 */
#include "render/TechniqueFiles.h"

#include "core/AsciiCase.h"
#include "core/NXml.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/VertexUsage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// The value of the last attribute called name (ignoring case), or null.
const NString* LastAttribute(const NXmlElement& element, const char* name)
{
    const NString* value = nullptr;
    for (const NXmlAttribute* attribute : element.mAttributes)
    {
        if (attribute->mName.EqualsNoCase(name))
            value = &attribute->mValue;
    }
    return value;
}

// The element's "name" when it is an element called kind with a non-empty
// name; null otherwise.
const NString* NamedElement(NXmlNode* node, const char* kind)
{
    NXmlElement* element = node->AsElement();
    if (!element || !element->mName.EqualsNoCase(kind))
        return nullptr;
    const NString* name = LastAttribute(*element, "name");
    return name && !name->IsEmpty() ? name : nullptr;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // A text shorter than the prefix fails at its terminator, which matches no prefix character,
    // so nothing past its end is read.
    for (; *prefix != '\0'; ++text, ++prefix)
    {
        if (FoldAsciiLower(*text) != FoldAsciiLower(*prefix))
            return false;
    }
    return true;
}

// Field i (from 0) of a comma-separated value, untrimmed; empty when the
// value has fewer fields.
const char* Field(const char* value, int index, char* out, size_t size)
{
    // Set before the search, so that running out of commas leaves an empty field. For
    // "float,4,matinst" and index 1, start moves to "4,matinst" and the copy stops at the next
    // comma, giving "4".
    out[0] = '\0';
    const char* start = value;
    for (int i = 0; i < index; ++i)
    {
        start = strchr(start, ',');
        if (!start)
            return out;
        ++start;
    }
    const char* end = strchr(start, ',');
    // Longer fields are clipped to leave room for the terminator: a 256-byte buffer keeps 255
    // characters. The size must be at least 1, or the subtraction wraps.
    const size_t length = std::min(end ? size_t(end - start) : strlen(start), size - 1);
    memcpy(out, start, length);
    out[length] = '\0';
    return out;
}
} // namespace

NHashedString GetUniformsSectionId()
{
    static const NHashedString id = Id("Uniforms");
    return id;
}

NHashedString GetSamplerTextureKeyId()
{
    static const NHashedString id = Id("Texture");
    return id;
}

NRenderStateValues& GetRenderStateValueRegistry()
{
    // Created on the first call and handed out by reference, so that what ReadPassStates adds for
    // one pass is there for the next.
    static NRenderStateValues registry;
    return registry;
}

NGLTechniqueTable* ReadTechniqueList(const char* text, size_t length)
{
    auto* table = new NGLTechniqueTable();
    NArray<NXmlNode*> nodes;
    // The parser takes a signed 32-bit length, so a longer text is cut at INT32_MAX instead of
    // turning negative.
    XmlParseSource(nodes, NXmlSource{text, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX))});
    for (NXmlNode* node : nodes)
    {
        const NString* name = NamedElement(node, "technique");
        if (!name)
            continue;
        auto* technique = new NGLTechnique();
        technique->mName = *name;
        for (NXmlNode* child : node->AsElement()->mChildren)
        {
            if (const NString* passName = NamedElement(child, "pass"))
            {
                auto* pass = new NGLPass();
                pass->mName = *passName;
                technique->mPasses.Add(pass);
            }
        }
        // A technique without any named pass is still added, with an empty pass list.
        table->mTechniques.Add(technique);
    }
    // Released only after the loop, because the name pointers used there point into the nodes.
    XmlDeleteNodes(nodes);
    return table;
}

uint32_t VertexUsageFromSemantic(const char* semantic)
{
    static const struct
    {
        const char* mPrefix;
        uint32_t mUsage;
    } kSemantics[] = {
        {"POSITION", kVertexUsagePosition},
        {"NORMAL", kVertexUsageNormal},
        {"COLOR", kVertexUsageColor},
        {"TANGENT", kVertexUsageTangent},
        {"BINORMAL", kVertexUsageBinormal},
        {"BLENDINDICES", kVertexUsageBlendIndices},
        {"BLENDWEIGHT", kVertexUsageBlendWeight},
    };
    if (!semantic)
        return kVertexUsageNone;
    // No prefix in the table begins another, so the order of entries does not matter. What follows
    // the prefix is ignored: "COLOR1" gives the same usage as "COLOR".
    for (const auto& entry : kSemantics)
    {
        if (StartsWithNoCase(semantic, entry.mPrefix))
            return entry.mUsage;
    }
    if (StartsWithNoCase(semantic, "TEXCOORD"))
    {
        // Only the last character is the index: "TEXCOORD12" is TEXCOORD2.
        const char last = semantic[strlen(semantic) - 1];
        // "TEXCOORD3" gives 5 + 3 = 8, and a plain "TEXCOORD" ends in no digit and counts as index
        // 0.
        return kVertexUsageTexCoord0 + (last >= '0' && last <= '9' ? uint32_t(last - '0') : 0u);
    }
    return kVertexUsageNone;
}

NUniformDeclaration ParseUniformDeclaration(const char* value)
{
    static const NHashedString kTypes[] = {Id("int"),    Id("float"), Id("vector"),
                                           Id("matrix"), Id("bool"),  Id("texture")};
    static const NHashedString kMaterial = Id("material");
    static const NHashedString kMaterialInstance = Id("matinst");
    static const NHashedString kRenderable = Id("renderable");
    static const NHashedString kRenderableInstance = Id("rendinst");
    static const NHashedString kInstance = Id("instance");

    NUniformDeclaration declaration;
    if (!value)
        return declaration;
    char field[256];
    // One buffer serves all three fields, so each must be turned into an id or a number before the
    // next is read.
    const NHashedString type = Id(Field(value, 0, field, sizeof(field)));
    for (int32_t i = 0; i < 6; ++i)
    {
        // The type number is the place in kTypes plus one: "int" is 1, "texture" is 6, and an
        // unknown word leaves 0. Reordering the table would change the numbers.
        if (type == kTypes[i])
            declaration.mType = i + 1;
    }
    // Text that does not start with a number reads as 0.
    declaration.mCount = static_cast<int32_t>(strtol(Field(value, 1, field, sizeof(field)), nullptr, 10));
    // An unknown scope keeps the default, and "rendinst" and "instance" mean the same.
    // "vector,4,matinst" ends as type 3, count 4 and material instance scope.
    const NHashedString scope = Id(Field(value, 2, field, sizeof(field)));
    if (scope == kMaterial)
        declaration.mScope = kScopeMaterial;
    else if (scope == kMaterialInstance)
        declaration.mScope = kScopeMaterialInstance;
    else if (scope == kRenderable)
        declaration.mScope = kScopeRenderable;
    else if (scope == kRenderableInstance || scope == kInstance)
        declaration.mScope = kScopeRenderableInstance;
    return declaration;
}

void ReadPassStates(NGLPass& pass, const char* text, size_t length)
{
    static const NHashedString kAttributes = Id("Attributes");
    static const NHashedString kRenderStates = Id("RenderStates");

    pass.mStates.Parse(text, static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX)));
    // The maps are emptied before refilling, so that reading a pass again drops keys its new text
    // no longer has. The shared registry is not emptied.
    pass.mAttributes.Clear();
    pass.ForgetAttributes();
    pass.mRenderStates.Clear();
    pass.mSamplerSections.Clear();
    NRenderStateValues& registry = GetRenderStateValueRegistry();
    // The document keeps the file's spelling; the sections and keys are
    // looked up without regard to case.
    for (const auto* section = pass.mStates.GetSections().GetFirst(); section; section = section->Successor())
    {
        const NHashedString sectionId = section->GetKey().MakeCaseInsensitive();
        const NIniFile::KeyMap& keys = section->GetValue();
        // Keys before the first header belong to no section.
        if (sectionId == GetUniformsSectionId() || section->GetKey() == gNullNameId)
            continue;
        for (const auto* entry = keys.GetFirst(); entry; entry = entry->Successor())
        {
            const char* value = entry->GetValue().GetText();
            if (sectionId == kAttributes)
            {
                // Later keys (ascending id) win a usage; the attribute keeps its spelling.
                pass.mAttributes.Set(VertexUsageFromSemantic(value), entry->GetKey());
            }
            else if (sectionId == kRenderStates)
            {
                const NHashedString key = entry->GetKey().MakeCaseInsensitive();
                const NHashedString setting = Id(value);
                pass.mRenderStates.Set(key, setting);
                // The inner map serves as a set: the setting is the key, and true merely marks it
                // as seen.
                registry.FindOrInsert(key).Set(setting, true);
            }
            else
            {
                // Every section not handled above is taken as a sampler's. Its values keep their
                // case, unlike render-state settings, so code comparing them with folded ids must
                // fold them first.
                pass.mSamplerSections.FindOrInsert(sectionId).Set(entry->GetKey().MakeCaseInsensitive(),
                                                                  NHashedString::FromText(value, true));
            }
        }
    }
}
