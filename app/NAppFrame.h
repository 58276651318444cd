#pragma once
// What gameplay and drawing read of the running frame: the frame clock, the
// cameras, whether a menu holds the game, the game's player and world, and
// the objects it keeps (deleted with the game), some by name.
// The application object answers (NBaseGame); Get reaches it the way
// NBaseGame::GetInstance does. Main thread only.

#include "app/NFrameClock.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NMatrix.h"

class NCamera;
class NEntity;

class NAppFrame
{
public:
    static NAppFrame* Get();

    virtual NFrameClock& GetClock() = 0;
    virtual NCamera* GetCamera() const = 0;
    virtual NCamera* GetGameplayCamera() const = 0;
    virtual NCamera* GetRenderCamera(NHashedString technique) const = 0;
    // The camera's combined view-projection matrix; identity without a camera.
    virtual NMatrix GetViewProjectionMatrix() = 0;
    // The field of view a camera starts with, in degrees.
    virtual float GetDefaultFOV() const = 0;
    // A menu on the stack or queued holds the game.
    virtual bool IsMenuBlocking() = 0;
    virtual NHandle GetPlayerHandle() const = 0;
    virtual NHandle GetWorldHandle() const = 0;
    virtual void AddObject(NEntity* entity) = 0;
    // The named object; a name not tracked yet is entered with null.
    virtual NEntity* FindTrackedObject(NHashedString name) = 0;
    virtual void TrackObject(NHashedString name, NEntity* entity) = 0;

protected:
    ~NAppFrame() = default;
};
