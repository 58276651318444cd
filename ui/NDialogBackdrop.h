#pragma once
// The entity that frames dialogs; built by the engine's entity creator.

#include "entity/NEntity.h"

class NDialogBackdrop : public NRTTIClass<NEntity, "NDialogBackdrop">
{
};
