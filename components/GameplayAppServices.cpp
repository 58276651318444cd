#include "components/GameplayAppServices.h"

#include "entity/ComponentAccess.h"
#include "entity/ScriptServices.h"

namespace
{
NGameplayAppServices* gServices = nullptr;
} // namespace

NGameplayAppServices* GetGameplayAppServices()
{
    return gServices;
}

void SetGameplayAppServices(NGameplayAppServices* services)
{
    gServices = services;
}

float GameplayRenderTime()
{
    return gServices != nullptr ? gServices->RenderTime() : 0.0f;
}

bool GameplayInterpolates()
{
    return gServices != nullptr && gServices->Interpolates();
}

NCamera* GameplayCamera()
{
    return gServices != nullptr ? gServices->Camera() : nullptr;
}

NString GameplayFilterText(const NString& text)
{
    return gServices != nullptr ? gServices->FilterText(text) : text;
}

int32_t GameplayFixedTimeSeed()
{
    return gServices != nullptr ? gServices->FixedTimeSeed() : 0;
}

NMatrix GameplayViewProjection()
{
    return gServices != nullptr ? gServices->ViewProjection() : NMatrix();
}

bool GameplayUsesDirect3DConventions()
{
    return gServices != nullptr && gServices->Direct3DConventions();
}

NEntity* GameplayPlayer()
{
    const NScriptServices& services = GetScriptServices();
    return services.playerHandle != nullptr ? Cast<NEntity>(services.playerHandle()) : nullptr;
}
