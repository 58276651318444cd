/*
 * Assembles an effect from an XML list of techniques and passes plus three texts per pass: vertex
 * program, fragment program and state file. CompileEffect walks the list, fetches the texts
 * through the caller's reader and runs the INI parser over the state text. The parser hands each
 * line to OnStateLine, which sorts it by section into the pass's inputs, render states and
 * samplers, or into the parameter list shared by the whole effect. A StateScan carries the current
 * pass, that list and the first error between them.
 */
#include "tools/FxoCompile.h"

#include "core/NXml.h"
#include "data/NIniParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
std::string Lower(std::string text)
{
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
    // be.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The last name attribute of a <kind> element, as the OpenGL build's reader
// takes it; null for anything else or an empty name.
const NString* NamedElement(NXmlNode* node, const char* kind)
{
    NXmlElement* element = node ? node->AsElement() : nullptr;
    if (!element || !element->mName.EqualsNoCase(kind))
        return nullptr;
    // Points into the node's own attribute, so the result is usable only until the nodes are
    // deleted. Later matches overwrite earlier ones.
    const NString* name = nullptr;
    for (const NXmlAttribute* attribute : element->mAttributes)
    {
        if (attribute->mName.EqualsNoCase("name"))
            name = &attribute->mValue;
    }
    return name && !name->IsEmpty() ? name : nullptr;
}

// The context behind the parser's void pointer. mParameters stays the same for the whole effect,
// while mPass must be set to the current pass before each parse. mError keeps the first fault,
// because the line callback has no return value to report it with.
struct StateScan
{
    std::vector<NFxoParameter>* mParameters = nullptr;
    NFxoPass* mPass = nullptr;
    std::string mError;
};

struct Word
{
    const char* mText;
    uint32_t mValue;
};

// The value of a word of table (without regard to case), or fallback.
template <size_t N>
uint32_t Lookup(const Word (&table)[N], const std::string& word, uint32_t fallback)
{
    // Both sides are lowered for each comparison, so tables can keep the usual spelling of their
    // words.
    const std::string lower = Lower(word);
    for (const Word& entry : table)
    {
        if (lower == Lower(entry.mText))
            return entry.mValue;
    }
    return fallback;
}

uint32_t CompareOf(const std::string& word)
{
    static const Word kTable[] = {{"Never", kFxoCompareNever},     {"Less", kFxoCompareLess},
                                  {"Equal", kFxoCompareEqual},     {"LessEqual", kFxoCompareLessEqual},
                                  {"Greater", kFxoCompareGreater}, {"NotEqual", kFxoCompareNotEqual},
                                  {"GreaterEqual", kFxoCompareGreaterEqual}, {"Always", kFxoCompareAlways}};
    // An unknown word compares as Always, so a misspelt function lets everything pass and raises
    // no error.
    return Lookup(kTable, word, kFxoCompareAlways);
}

uint32_t BlendOf(const std::string& word)
{
    static const Word kTable[] = {
        {"Zero", kFxoBlendZero},           {"One", kFxoBlendOne},
        {"SrcColor", kFxoBlendSrcColor},   {"InvSrcColor", kFxoBlendInvSrcColor},
        {"SrcAlpha", kFxoBlendSrcAlpha},   {"InvSrcAlpha", kFxoBlendInvSrcAlpha},
        {"DestAlpha", kFxoBlendDestAlpha}, {"InvDestAlpha", kFxoBlendInvDestAlpha},
        {"DestColor", kFxoBlendDestColor}, {"InvDestColor", kFxoBlendInvDestColor},
        {"SrcAlphaSat", kFxoBlendSrcAlphaSat},
    };
    // An unknown factor becomes One.
    return Lookup(kTable, word, kFxoBlendOne);
}

uint32_t BoolOf(const std::string& word)
{
    // Just "true", in any case, switches a state on; "1" and "yes" count as false.
    return Lower(word) == "true" ? 1u : 0u;
}

// A render state of the state file's [RenderStates] section; false for a
// key or value that sets nothing.
bool RenderStateOf(const std::string& key, const std::string& value, NFxoState& out)
{
    // The key picks the state and so how its value is read: as a boolean, a word from a table or a
    // number. Numbers for alpharef are clamped to a byte, so "300" becomes 255 and text without
    // digits becomes 0.
    const std::string name = Lower(key);
    if (name == "alphablendenable")
        out = {kFxoStateAlphaBlendEnable, BoolOf(value)};
    else if (name == "srcblend")
        out = {kFxoStateSrcBlend, BlendOf(value)};
    else if (name == "destblend")
        out = {kFxoStateDestBlend, BlendOf(value)};
    else if (name == "alphatestenable")
        out = {kFxoStateAlphaTestEnable, BoolOf(value)};
    else if (name == "alphafunc")
        out = {kFxoStateAlphaFunc, CompareOf(value)};
    else if (name == "alpharef")
        out = {kFxoStateAlphaRef, uint32_t(std::clamp(std::atoi(value.c_str()), 0, 255))};
    else if (name == "zenable")
        out = {kFxoStateZEnable, BoolOf(value) ? kFxoZTrue : kFxoZFalse};
    else if (name == "zwriteenable")
        out = {kFxoStateZWriteEnable, BoolOf(value)};
    else if (name == "zfunc")
        out = {kFxoStateZFunc, CompareOf(value)};
    else if (name == "fillmode")
    {
        static const Word kTable[] = {{"Wireframe", kFxoFillWireframe}, {"Point", kFxoFillPoint}};
        out = {kFxoStateFillMode, Lookup(kTable, value, kFxoFillSolid)};
    }
    else if (name == "cullmode")
    {
        static const Word kTable[] = {{"None", kFxoCullNone}, {"CW", kFxoCullCW}, {"CCW", kFxoCullCCW}};
        // The fallback 0 marks an unknown word, for which no state is set at all. Fill mode above
        // differs: there an unknown word means solid.
        const uint32_t cull = Lookup(kTable, value, 0);
        if (cull == 0)
            return false;
        out = {kFxoStateCullMode, cull};
    }
    else if (name == "depthbias")
    {
        // The state's value is an integer, so the float travels as its bit pattern: "0.5" is
        // stored as 0x3F000000. Text that isn't a number gives 0.
        const float bias = float(std::atof(value.c_str()));
        uint32_t bits = 0;
        std::memcpy(&bits, &bias, sizeof(bits));
        out = {kFxoStateDepthBias, bits};
    }
    else
        return false;
    return true;
}

// A sampler state of a sampler section; false for a key that sets nothing.
bool SamplerStateOf(const std::string& key, const std::string& value, NFxoState& out)
{
    // Unknown words fall back to Wrap for addresses and Linear for filters, so for those keys the
    // function succeeds whatever the value.
    static const Word kAddress[] = {{"Wrap", kFxoAddressWrap},     {"Mirror", kFxoAddressMirror},
                                    {"Clamp", kFxoAddressClamp},   {"Border", kFxoAddressBorder},
                                    {"MirrorOnce", kFxoAddressMirrorOnce}};
    static const Word kFilter[] = {{"None", kFxoFilterNone}, {"Point", kFxoFilterPoint}, {"Linear", kFxoFilterLinear}};
    const std::string name = Lower(key);
    if (name == "addressu" || name == "addressv")
        out = {name == "addressu" ? kFxoSamplerAddressU : kFxoSamplerAddressV, Lookup(kAddress, value, kFxoAddressWrap)};
    else if (name == "magfilter" || name == "minfilter" || name == "mipfilter")
    {
        const uint32_t type = name == "magfilter"   ? kFxoSamplerMagFilter
                              : name == "minfilter" ? kFxoSamplerMinFilter
                                                    : kFxoSamplerMipFilter;
        out = {type, Lookup(kFilter, value, kFxoFilterLinear)};
    }
    else if (name == "bordercolor")
    {
        // "0xAARRGGBB", a D3DCOLOR as written.
        if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
            return false;
        // Parsing starts after the "0x" and stops at the first character that isn't a hexadecimal
        // digit. If it stops where it started, as with "0xZZ", there was no digit and the key sets
        // nothing.
        char* end = nullptr;
        const unsigned long colour = std::strtoul(value.c_str() + 2, &end, 16);
        if (end == value.c_str() + 2)
            return false;
        out = {kFxoSamplerBorderColor, uint32_t(colour)};
    }
    else
        return false;
    return true;
}

// "POSITION", "NORMAL", "COLOR", "TEXCOORD3"...: the declaration usage and,
// from the last digit, its index; false for another word.
bool InputOf(const std::string& name, const std::string& semantic, NFxoInput& out)
{
    static const Word kUsages[] = {{"POSITION", kFxoUsagePosition}, {"NORMAL", kFxoUsageNormal},
                                   {"COLOR", kFxoUsageColor},       {"TANGENT", kFxoUsageTangent},
                                   {"BINORMAL", kFxoUsageBinormal}, {"BLENDINDICES", kFxoUsageBlendIndices},
                                   {"BLENDWEIGHT", kFxoUsageBlendWeight}, {"TEXCOORD", kFxoUsageTexCoord}};
    const std::string word = Lower(semantic);
    for (const Word& usage : kUsages)
    {
        // A prefix match, so that an index may follow the word. No word in the table begins with
        // another, so the order of the table doesn't matter.
        const std::string prefix = Lower(usage.mText);
        if (word.compare(0, prefix.size(), prefix) != 0)
            continue;
        // The word can't be empty here, as it has just matched a prefix that isn't.
        const char last = word.back();
        out.mName = name;
        out.mUsage = usage.mValue;
        // "TEXCOORD3" gives 3, and plain "TEXCOORD" gives 0 because nothing follows the prefix.
        // Just one digit is read.
        out.mUsageIndex = word.size() > prefix.size() && last >= '0' && last <= '9' ? uint32_t(last - '0') : 0u;
        return true;
    }
    return false;
}

// Finds the pass's sampler of this name, or adds an empty one, so a section's keys may come in any
// order. The name is compared with regard to case. The reference is good only until another
// sampler is added, so callers use it at once.
NFxoSampler& SamplerOf(NFxoPass& pass, const std::string& name)
{
    for (NFxoSampler& sampler : pass.mSamplers)
    {
        if (sampler.mName == name)
            return sampler;
    }
    pass.mSamplers.push_back(NFxoSampler{name, std::string(), {}});
    return pass.mSamplers.back();
}

// Null when there is none. The pointer refers into the vector and doesn't survive its growth.
NFxoParameter* FindParameter(std::vector<NFxoParameter>& parameters, const std::string& name)
{
    for (NFxoParameter& parameter : parameters)
    {
        if (parameter.mName == name)
            return &parameter;
    }
    return nullptr;
}

// "type,count,scope" into a parameter; false for an unknown type.
bool DeclareUniform(const std::string& name, const std::string& value, NFxoParameter& out)
{
    // Fields left out stay empty: "float" alone has neither count nor scope. After the second
    // comma everything goes into the third field, with further commas dropped. Spaces are kept, so
    // "float ,4" is an unknown type.
    std::vector<std::string> fields(3);
    size_t field = 0;
    for (char c : value)
    {
        if (c == ',')
            field = std::min<size_t>(field + 1, 2);
        else
            fields[field] += char(std::tolower(static_cast<unsigned char>(c)));
    }
    static const struct
    {
        const char* mWord;
        uint32_t mClass;
        uint32_t mType;
    } kTypes[] = {
        {"int", kFxoClassScalar, kFxoTypeInt},       {"float", kFxoClassScalar, kFxoTypeFloat},
        {"bool", kFxoClassScalar, kFxoTypeBool},     {"vector", kFxoClassVector, kFxoTypeFloat},
        {"matrix", kFxoClassMatrixRows, kFxoTypeFloat}, {"texture", kFxoClassObject, kFxoTypeTexture},
    };
    const auto type = std::find_if(std::begin(kTypes), std::end(kTypes),
                                   [&](const auto& entry) { return fields[0] == entry.mWord; });
    if (type == std::end(kTypes))
        return false;
    out.mName = name;
    out.mClass = type->mClass;
    out.mType = type->mType;
    const long count = std::strtol(fields[1].c_str(), nullptr, 10);
    // 0 elements means a single value and not an array: "float,4" gives 4, while "float",
    // "float,1" and a count that isn't a number give 0. Textures get 0 whatever the count says.
    out.mElements = type->mClass != kFxoClassObject && count > 1 && count < INT_MAX ? uint32_t(count) : 0;
    const char* scope = fields[2] == "matinst"      ? "MatInst"
                        : fields[2] == "renderable" ? "Renderable"
                        : fields[2] == "rendinst" || fields[2] == "instance" ? "RendInst"
                                                                              : nullptr;
    // The scope is attached as a string annotation, in the spelling chosen above. An unknown or
    // absent scope adds none and is no error.
    if (scope)
    {
        NFxoAnnotation annotation;
        annotation.mName = "Scope";
        annotation.mClass = kFxoClassObject;
        annotation.mType = kFxoTypeString;
        annotation.mString = scope;
        out.mAnnotations.push_back(annotation);
    }
    return true;
}

// Called by the INI parser with the StateScan as context. Section names are matched without regard
// to case. Attributes, render states and uniforms have sections of their own; any other section is
// taken as a sampler named after it.
void OnStateLine(const char* section, const char* key, const char* value, void* context)
{
    auto& scan = *static_cast<StateScan*>(context);
    if (!section || !key)
        return;
    const std::string sectionName = Lower(section);
    const std::string text = value ? value : "";
    NFxoPass& pass = *scan.mPass;
    if (sectionName == "attributes")
    {
        // The key is the input's name and the value its semantic. A semantic that isn't in the
        // table drops the line without an error.
        NFxoInput input;
        if (InputOf(key, text, input))
            pass.mInputs.push_back(input);
        return;
    }
    if (sectionName == "renderstates")
    {
        NFxoState state;
        if (RenderStateOf(key, text, state))
            pass.mRenderStates.push_back(state);
        return;
    }
    if (sectionName != "uniforms")
    {
        // The "texture" key names the sampler's texture; other keys are tried as sampler states,
        // and those that set nothing create no sampler.
        NFxoState state;
        if (Lower(key) == "texture")
            SamplerOf(pass, section).mTexture = text;
        else if (SamplerStateOf(key, text, state))
            SamplerOf(pass, section).mStates.push_back(state);
    }
    if (sectionName == "uniforms")
    {
        NFxoParameter parameter;
        if (!DeclareUniform(key, value ? value : "", parameter))
        {
            // An unknown uniform type is the one fault reported from a state file. It is noted
            // here and parsing goes on; CompileEffect turns it into a failure at the end.
            if (scan.mError.empty())
                scan.mError = std::string("uniform ") + key + " has an unknown type: " + (value ? value : "");
            return;
        }
        // Passes often declare the same uniform, and the first declaration wins: a later one with
        // another type or count is ignored.
        if (!FindParameter(*scan.mParameters, parameter.mName))
            scan.mParameters->push_back(parameter);
    }
    else if (sectionName != "attributes" && sectionName != "renderstates" && Lower(key) == "texture" &&
             !FindParameter(*scan.mParameters, section))
    {
        // A section that names a texture also becomes an effect parameter, added once however many
        // passes use it.
        NFxoParameter sampler;
        sampler.mName = section;
        sampler.mClass = kFxoClassObject;
        sampler.mType = kFxoTypeSampler2D;
        scan.mParameters->push_back(sampler);
    }
}
} // namespace

bool CompileEffect(const std::string& baseName, const std::string& techniqueList, const NFxoSourceReader& read,
                   NFxoFile& out, std::string& error)
{
    out = NFxoFile();
    NArray<NXmlNode*> nodes;
    // The parser takes a 32-bit length, so a longer text is cut at INT32_MAX. The nodes it creates
    // must be deleted below, which is why no path in between returns early.
    XmlParseSource(nodes, NXmlSource{techniqueList.data(), int32_t(std::min<size_t>(techniqueList.size(), INT32_MAX))});
    StateScan scan;
    scan.mParameters = &out.mParameters;
    // After a failure the loops run on but skip their work, so control still reaches the deletion
    // of the nodes.
    bool ok = true;
    for (NXmlNode* node : nodes)
    {
        const NString* name = NamedElement(node, "technique");
        if (!name || !ok)
            continue;
        NFxoTechnique technique;
        technique.mName = name->GetText();
        for (NXmlNode* child : node->AsElement()->mChildren)
        {
            const NString* passName = NamedElement(child, "pass");
            if (!passName || !ok)
                continue;
            NFxoPass pass;
            pass.mName = passName->GetText();
            // For base "water", technique "T0" and pass "P0" the files are "water_T0_P0_VS.glsl",
            // "water_T0_P0_PS.glsl" and "water_T0_P0_State.ini".
            const std::string prefix = baseName + "_" + technique.mName + "_" + pass.mName;
            std::string states;
            for (const auto& [suffix, text] : {std::pair<const char*, std::string*>{"_VS.glsl", &pass.mVertexProgram},
                                               {"_PS.glsl", &pass.mFragmentProgram},
                                               {"_State.ini", &states}})
            {
                // Once one file is missing the others aren't read, so the error names the first.
                if (ok && !read(prefix + suffix, *text))
                {
                    error = prefix + suffix + " is missing";
                    ok = false;
                }
            }
            if (ok)
            {
                // Aims the scan at this pass, a local that is moved into the technique only after
                // parsing. The pointer is stale after that and must be set again before the next
                // parse.
                scan.mPass = &pass;
                NIniParser parser;
                parser.Parse(states.data(), uint32_t(states.size()), &OnStateLine, &scan);
                // A section without a texture is no sampler.
                std::erase_if(pass.mSamplers, [](const NFxoSampler& sampler) { return sampler.mTexture.empty(); });
            }
            technique.mPasses.push_back(std::move(pass));
        }
        out.mTechniques.push_back(std::move(technique));
    }
    XmlDeleteNodes(nodes);
    // A missing file takes precedence over a bad uniform. On failure the output may hold part of
    // the effect, so callers should go by the result.
    if (ok && !scan.mError.empty())
    {
        error = scan.mError;
        ok = false;
    }
    return ok;
}
