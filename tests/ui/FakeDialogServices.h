#pragma once
// The dialog components' services as a test fills them: each query a test
// sets answers through its function, the others as a program without that
// part would (no entity, no text).

#include "ui/DialogServices.h"

#include <functional>

class FakeDialogServices final : public NDialogServices
{
public:
    std::function<NEntity*(NHashedString)> namedEntity;
    std::function<void(NHashedString, float)> setTimeScale;
    std::function<NString(const char*, NHashedString, NHashedString)> resolveTextToken;
    std::function<NString(NHashedString, NHashedString, bool&)> bindingText;
    std::function<bool(NEntity*)> clearPopups;
    std::function<bool(NEntity*, NHashedString, NHashedString&)> textSection;

    NEntity* NamedEntity(NHashedString name) override { return namedEntity ? namedEntity(name) : nullptr; }
    void SetTimeScale(NHashedString name, float factor) override
    {
        if (setTimeScale)
            setTimeScale(name, factor);
    }
    NString ResolveTextToken(const char* file, NHashedString section, NHashedString key) override
    {
        return resolveTextToken ? resolveTextToken(file, section, key) : NString();
    }
    NString BindingText(NHashedString group, NHashedString control, bool& markup) override
    {
        return bindingText ? bindingText(group, control, markup) : NString();
    }
    bool ClearPopups(NEntity* entity) override { return clearPopups && clearPopups(entity); }
    bool TextSection(NEntity* entity, NHashedString key, NHashedString& section) override
    {
        return textSection && textSection(entity, key, section);
    }
};
