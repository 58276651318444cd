#include "components/GameplayAppServices.h"

#include "entity/ComponentAccess.h"
#include "entity/ScriptServices.h"

NGameplayAppServices& GetGameplayAppServices()
{
    static NGameplayAppServices services;
    return services;
}

float GameplayRenderTime()
{
    const NGameplayAppServices& services = GetGameplayAppServices();
    return services.renderTime != nullptr ? services.renderTime() : 0.0f;
}

bool GameplayInterpolates()
{
    const NGameplayAppServices& services = GetGameplayAppServices();
    return services.interpolates != nullptr && services.interpolates();
}

NCamera* GameplayCamera()
{
    const NGameplayAppServices& services = GetGameplayAppServices();
    return services.camera != nullptr ? services.camera() : nullptr;
}

NString GameplayFilterText(const NString& text)
{
    const NGameplayAppServices& services = GetGameplayAppServices();
    return services.filterText != nullptr ? services.filterText(text) : text;
}

int32_t GameplayFixedTimeSeed()
{
    const NGameplayAppServices& services = GetGameplayAppServices();
    return services.fixedTimeSeed != nullptr ? services.fixedTimeSeed() : 0;
}

NMatrix GameplayViewProjection()
{
    const NGameplayAppServices& services = GetGameplayAppServices();
    return services.viewProjection != nullptr ? services.viewProjection() : NMatrix();
}

bool GameplayUsesDirect3DConventions()
{
    const NGameplayAppServices& services = GetGameplayAppServices();
    return services.direct3DConventions != nullptr && services.direct3DConventions();
}

NEntity* GameplayPlayer()
{
    const NScriptServices& services = GetScriptServices();
    return services.playerHandle != nullptr ? Cast<NEntity>(services.playerHandle()) : nullptr;
}
