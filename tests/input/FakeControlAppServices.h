#pragma once
// A stand-in for what the control registry asks of the application: each
// call answers with the function the test set, else as a program without an
// application would (no defaults, nobody told, no localized text).

#include "input/ControlAppServices.h"

#include <functional>

class FakeControlAppServices final : public NControlAppServices
{
public:
    void SetUpDefaultBindings() override
    {
        if (setUpDefaultBindings)
            setUpDefaultBindings();
    }
    void InputKindChanged() override
    {
        if (inputKindChanged)
            inputKindChanged();
    }
    bool GetString(NHashedString file, NHashedString section, NHashedString key, NString& out) override
    {
        return getString && getString(file, section, key, out);
    }

    std::function<void()> setUpDefaultBindings;
    std::function<void()> inputKindChanged;
    std::function<bool(NHashedString, NHashedString, NHashedString, NString&)> getString;
};
