#pragma once
// The entity that frames pop-ups (ui/NFramedBackdrop.h); built by the engine's
// entity creator.

#include "ui/NFramedBackdrop.h"

class NPopupBackdrop : public NFramedBackdrop<"NPopupBackdrop">
{
};

NEntity* CreatePopupBackdrop();
