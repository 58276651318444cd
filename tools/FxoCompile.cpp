#include "tools/FxoCompile.h"

#include "core/NXml.h"
#include "data/NIniParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace
{
std::string Lower(std::string text)
{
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
    const NString* name = nullptr;
    for (const NXmlAttribute* attribute : element->mAttributes)
    {
        if (attribute->mName.EqualsNoCase("name"))
            name = &attribute->mValue;
    }
    return name && !name->IsEmpty() ? name : nullptr;
}

struct StateScan
{
    std::vector<NFxoParameter>* mParameters = nullptr;
    std::string mError;
};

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
    out.mElements = type->mClass != kFxoClassObject && count > 1 && count < INT_MAX ? uint32_t(count) : 0;
    const char* scope = fields[2] == "matinst"      ? "MatInst"
                        : fields[2] == "renderable" ? "Renderable"
                        : fields[2] == "rendinst" || fields[2] == "instance" ? "RendInst"
                                                                              : nullptr;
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

void OnStateLine(const char* section, const char* key, const char* value, void* context)
{
    auto& scan = *static_cast<StateScan*>(context);
    if (!section || !key)
        return;
    const std::string sectionName = Lower(section);
    if (sectionName == "uniforms")
    {
        NFxoParameter parameter;
        if (!DeclareUniform(key, value ? value : "", parameter))
        {
            if (scan.mError.empty())
                scan.mError = std::string("uniform ") + key + " has an unknown type: " + (value ? value : "");
            return;
        }
        if (!FindParameter(*scan.mParameters, parameter.mName))
            scan.mParameters->push_back(parameter);
    }
    else if (sectionName != "attributes" && sectionName != "renderstates" && Lower(key) == "texture" &&
             !FindParameter(*scan.mParameters, section))
    {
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
    XmlParseSource(nodes, NXmlSource{techniqueList.data(), int32_t(std::min<size_t>(techniqueList.size(), INT32_MAX))});
    StateScan scan;
    scan.mParameters = &out.mParameters;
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
            const std::string prefix = baseName + "_" + technique.mName + "_" + pass.mName;
            for (const auto& [suffix, text] : {std::pair<const char*, std::string*>{"_VS.glsl", &pass.mVertexProgram},
                                               {"_PS.glsl", &pass.mFragmentProgram},
                                               {"_State.ini", &pass.mStates}})
            {
                if (ok && !read(prefix + suffix, *text))
                {
                    error = prefix + suffix + " is missing";
                    ok = false;
                }
            }
            if (ok)
            {
                NIniParser parser;
                parser.Parse(pass.mStates.data(), uint32_t(pass.mStates.size()), &OnStateLine, &scan);
            }
            technique.mPasses.push_back(std::move(pass));
        }
        out.mTechniques.push_back(std::move(technique));
    }
    XmlDeleteNodes(nodes);
    if (ok && !scan.mError.empty())
    {
        error = scan.mError;
        ok = false;
    }
    return ok;
}
