#include "game/DialogConnection.h"

#include "app/NBaseGame.h"
#include "input/NControlMgr.h"
#include "ui/DialogDrawing.h"
#include "ui/DialogServices.h"

namespace
{
// Every entry asks the application object anew, so a game's overrides answer.
NBaseGame* App()
{
    return NBaseGame::GetInstance();
}

NEntity* NamedEntity(NHashedString name)
{
    return App() != nullptr ? App()->FindTrackedObject(name) : nullptr;
}

void SetTimeScale(NHashedString name, float factor)
{
    if (App() != nullptr)
        App()->SetTimeScale(name, factor);
}

NString ResolveTextToken(const char* file, NHashedString section, NHashedString key)
{
    return App() != nullptr ? App()->ResolveTextToken(file, section, key) : NString();
}

bool InputBlocked()
{
    return App() != nullptr && App()->IsMenuBlocking();
}

NString BindingText(NHashedString group, NHashedString control, bool& markup)
{
    return NControlMgr::GetInstance()->GetBindingText(group, control, markup);
}

bool ControlPressed(NHashedString group, NHashedString control)
{
    return NControlMgr::GetInstance()->IsPressed(group, control, 0.5f);
}
} // namespace

void ConnectDialogs()
{
    NDialogServices& services = GetDialogServices();
    services.namedEntity = &NamedEntity;
    services.setTimeScale = &SetTimeScale;
    services.resolveTextToken = &ResolveTextToken;
    services.inputBlocked = &InputBlocked;
    services.bindingText = &BindingText;
    services.controlPressed = &ControlPressed;
    services.drawDialog = &DrawDialog;
    InstallDialogVerbServices();
}
