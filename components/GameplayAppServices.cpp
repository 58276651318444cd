/*
 * Wraps the installed application object in free functions, so gameplay code can ask for the
 * clock, camera, matrix and the like without testing for null. Each call fetches the object anew,
 * so an installation or replacement takes effect at the next call.
 */
#include "components/GameplayAppServices.h"

#include "entity/ComponentAccess.h"
#include "entity/ScriptServices.h"

float GameplayRenderTime()
{
    NGameplayAppServices* services = GetGameplayAppServices();
    return services != nullptr ? services->RenderTime() : 0.0f;
}

bool GameplayInterpolates()
{
    NGameplayAppServices* services = GetGameplayAppServices();
    return services != nullptr && services->Interpolates();
}

NCamera* GameplayCamera()
{
    NGameplayAppServices* services = GetGameplayAppServices();
    return services != nullptr ? services->Camera() : nullptr;
}

NString GameplayFilterText(const NString& text)
{
    NGameplayAppServices* services = GetGameplayAppServices();
    return services != nullptr ? services->FilterText(text) : text;
}

int32_t GameplayFixedTimeSeed()
{
    NGameplayAppServices* services = GetGameplayAppServices();
    return services != nullptr ? services->FixedTimeSeed() : 0;
}

NMatrix GameplayViewProjection()
{
    NGameplayAppServices* services = GetGameplayAppServices();
    // The fallback is a default-constructed matrix.
    return services != nullptr ? services->ViewProjection() : NMatrix();
}

bool GameplayUsesDirect3DConventions()
{
    NGameplayAppServices* services = GetGameplayAppServices();
    return services != nullptr && services->Direct3DConventions();
}

// Goes through the script services' application entry, so it does not depend on
// SetGameplayAppServices having been called.
NEntity* GameplayPlayer()
{
    const NScriptServices& services = GetScriptServices();
    return services.app != nullptr ? Cast<NEntity>(services.app->PlayerHandle()) : nullptr;
}
