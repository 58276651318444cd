#pragma once
// The entity that frames dialogs (ui/NFramedBackdrop.h); built by the engine's
// entity creator.

#include "ui/NFramedBackdrop.h"

class NDialogBackdrop : public NFramedBackdrop<"NDialogBackdrop">
{
};

NEntity* CreateDialogBackdrop();
