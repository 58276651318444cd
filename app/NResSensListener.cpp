/*
 * Each end asks for the application anew, so a listener made or destroyed without one skips the
 * list.
 */
#include "app/NResSensListener.h"

#include "app/NBaseGame.h"

NResSensListener::NResSensListener()
{
    if (NBaseGame* app = NBaseGame::GetInstance())
        app->AddResolutionListener(this);
}

NResSensListener::~NResSensListener()
{
    if (NBaseGame* app = NBaseGame::GetInstance())
        app->RemoveResolutionListener(this);
}
