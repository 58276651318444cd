#pragma once
// The engine's stock menus, one new menu per call. Main thread only.

#include "core/NHashedString.h"

#include <cstdint>

class ConfirmationMenu;
class NMenu;
class TextEntryMenu;

class NStockMenuServices
{
public:
    // kind is an NBaseGame::MenuKind, flag its one argument; null for a kind
    // this program does not have.
    virtual NMenu* CreateMenu(int32_t kind, bool flag) = 0;
    virtual ConfirmationMenu* CreateConfirmationMenu(bool withCancel) = 0;
    virtual TextEntryMenu* CreateTextEntryMenu(bool withCancel) = 0;
    virtual NMenu* CreateBindingsMenu(NHashedString groupId, NHashedString controlId) = 0;

protected:
    ~NStockMenuServices() = default;
};
