#pragma once
// A receiver of typed text. The application keeps a stack of them and hands
// each frame's typed text to the topmost (the console while it is open, a
// menu text box).

#include "app/NAppPlatform.h"

class NTextInputListener
{
public:
    virtual ~NTextInputListener() = default;
    virtual void OnTextEditing(const NAppEvent&) {}
    virtual void OnTextInput(const NAppEvent& event) = 0;
};
