/*
 * Keeps one shared table of camera functions and reads the camera through it.
 */
#include "game/GameCamera.h"

NGameCameraAccess& GetGameCameraAccess()
{
    static NGameCameraAccess access;
    return access;
}

bool ReadGameCamera(NGameCameraView& out)
{
    const NGameCameraAccess& access = GetGameCameraAccess();
    return access.read != nullptr && access.read(out);
}
