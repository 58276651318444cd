/*
 * Returns a new pop-up backdrop as a plain NEntity pointer.
 */
#include "ui/NPopupBackdrop.h"

NEntity* CreatePopupBackdrop()
{
    return new NPopupBackdrop();
}
