#include "ui/NDialogBackdrop.h"

#include "entity/EngineComponentFactories.h"

NEntity* CreateDialogBackdrop()
{
    return new NDialogBackdrop();
}
