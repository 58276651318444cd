/*
 * Gives the application camera operations that act on the gameplay camera, installs the sprite
 * maker, and destroys the palette at teardown.
 */
#include "game/GameplayConnection.h"

#include "app/NBaseGame.h"
#include "components/NCamera.h"
#include "components/NPalette.h"
#include "components/SpriteMaker.h"

namespace
{
// The gameplay camera behind the application's service table.
class NGameCameras final : public NCameraServices
{
public:
    void SetFov(NCamera* camera, float degrees) override { camera->SetFieldOfView(degrees); }
    void ViewProjection(NCamera* camera, NMatrix& out) override
    {
        // The matrices are updated before the read, so the result is not left over from an earlier
        // update.
        camera->UpdateMatrices();
        out = camera->GetViewProjection();
    }
};

// The service table keeps a pointer to this object, so it has to outlive ConnectGameplay.
NGameCameras gGameCameras;
} // namespace

void ConnectGameplay(NBaseGame& app)
{
    app.GetServices().cameras = &gGameCameras;
    InstallSpriteMaker();
}

void TeardownGameplay()
{
    NPalette::DestroyInstance();
}
