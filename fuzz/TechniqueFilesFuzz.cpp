// An effect's technique list and pass state files come from packages and the
// program's folder: any bytes must give a (possibly empty) table without
// failing. The input is the list, a NUL byte, then the state file read for
// every pass the list names. Every technique and pass kept has a name, every
// attribute a known usage, every render state is in the value registry, and
// every "Uniforms" value parses to a known type and scope.

#include "fuzz/FuzzInput.h"

#include "core/NHashedString.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/TechniqueFiles.h"
#include "render/VertexUsage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void CheckPass(NGLPass& pass)
{
    if (pass.mName.IsEmpty())
        std::abort();
    for (const auto* attribute = pass.mAttributes.GetFirst(); attribute; attribute = attribute->Successor())
    {
        if (attribute->GetKey() > kVertexUsageNone)
            std::abort();
    }
    const NRenderStateValues& registry = GetRenderStateValueRegistry();
    for (const auto* state = pass.mRenderStates.GetFirst(); state; state = state->Successor())
    {
        if (!registry.Find(state->GetKey()).Find(state->GetValue()))
            std::abort();
    }
    for (const auto* section = pass.mStates.GetSections().GetFirst(); section; section = section->Successor())
    {
        if (section->GetKey().MakeCaseInsensitive() != GetUniformsSectionId())
            continue;
        for (const auto* entry = section->GetValue().GetFirst(); entry; entry = entry->Successor())
        {
            const NUniformDeclaration declaration = ParseUniformDeclaration(entry->GetValue().GetText());
            if (declaration.mType < 0 || declaration.mType > 6 || declaration.mScope < 0 ||
                declaration.mScope >= kScopeCount)
                std::abort();
        }
    }
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const void* split = std::memchr(data, '\0', size);
    const size_t listSize = split ? size_t(static_cast<const uint8_t*>(split) - data) : size;
    // Exact-size copies, so reading one byte past either length is caught.
    const std::vector<char> list(text, text + listSize);
    const std::vector<char> states(split ? text + listSize + 1 : text + size, text + size);

    // The registry only grows in the program; each input starts it afresh.
    GetRenderStateValueRegistry().Clear();
    NGLTechniqueTable* table = ReadTechniqueList(list.data(), list.size());
    for (NGLTechnique* technique : table->mTechniques)
    {
        if (technique->mName.IsEmpty() || table->FindTechnique(technique->mName.GetText()) == nullptr)
            std::abort();
        for (NGLPass* pass : technique->mPasses)
        {
            ReadPassStates(*pass, states.data(), states.size());
            CheckPass(*pass);
        }
    }
    delete table;
    return 0;
}
