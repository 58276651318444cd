#pragma once
// The start-up cinematics, each a task. Main thread only.

class NTask;

class NCinematicServices
{
public:
    virtual NTask* CreateLogoSplash() = 0;
    virtual NTask* CreateLeadIn() = 0;
    virtual void SetDuration(NTask* cinematic, float seconds) = 0;

protected:
    ~NCinematicServices() = default;
};
