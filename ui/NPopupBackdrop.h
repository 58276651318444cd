#pragma once
// The entity that frames pop-ups; built by the engine's entity creator.

#include "entity/NEntity.h"

class NPopupBackdrop : public NRTTIClass<NEntity, "NPopupBackdrop">
{
};
