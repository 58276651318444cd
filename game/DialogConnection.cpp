/*
 * Passes the connection request straight on to the ui layer's installer.
 */
#include "game/DialogConnection.h"

#include "ui/DialogServices.h"

void ConnectDialogs()
{
    InstallDialogVerbServices();
}
