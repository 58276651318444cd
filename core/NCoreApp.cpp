/*
 * Keeps the application object in one shared slot, filled on demand while gExiting is clear.
 */
#include "core/NCoreApp.h"

#include "core/NSingletonSlot.h"

namespace
{
NSingletonSlot<NCoreApp> gApp;
std::atomic<bool> gExiting = false;
}

NCoreApp* NCoreApp::GetInstance()
{
    if (gExiting.load())
        return gApp.Get();
    return gApp.GetOrCreate([] { return new NCoreApp(); });
}

void NCoreApp::DestroyInstance(bool exiting)
{
    // Set before the delete, so a GetInstance call made during an exiting destruction creates
    // nothing.
    gExiting = exiting;
    delete gApp.Exchange(nullptr);
}

bool NCoreApp::ShouldLog()
{
    const NCoreApp* app = GetInstance();
    return app && app->IsLoggingEnabled();
}

NCoreApp::~NCoreApp()
{
    gApp.ClearIf(this);
}

void NCoreApp::SetInstance(NCoreApp* app)
{
    // Stored before the delete, so the old object's ClearIf leaves the newcomer in place.
    NCoreApp* previous = gApp.Exchange(app);
    if (previous && previous != app && previous->IsBareCore())
        delete previous;
}
