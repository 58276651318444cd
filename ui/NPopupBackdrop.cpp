#include "ui/NPopupBackdrop.h"

#include "entity/EngineComponentFactories.h"

NEntity* CreatePopupBackdrop()
{
    return new NPopupBackdrop();
}
