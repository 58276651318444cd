/*
 * Creates a dialog backdrop entity on the heap for its caller.
 */
#include "ui/NDialogBackdrop.h"

NEntity* CreateDialogBackdrop()
{
    return new NDialogBackdrop();
}
