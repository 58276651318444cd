#include "ui/DialogServices.h"

#include "entity/ComponentAccess.h"
#include "entity/VerbServices.h"
#include "ui/NDialogConsumerComponent.h"
#include "ui/NDialogProviderComponent.h"

namespace
{
bool HasDialogProvider(NEntity* entity)
{
    return GetComponent<NDialogProviderComponent>(entity) != nullptr;
}

bool HasDialogConsumer(NEntity* entity)
{
    return GetComponent<NDialogConsumerComponent>(entity) != nullptr;
}

void StartDialog(NEntity* providerEntity, NEntity* consumerEntity)
{
    NDialogProviderComponent* provider = GetComponent<NDialogProviderComponent>(providerEntity);
    NDialogConsumerComponent* consumer = GetComponent<NDialogConsumerComponent>(consumerEntity);
    if (provider == nullptr || consumer == nullptr)
        return;
    provider->SetConsumerHandle(consumer->GetHandle());
    provider->Begin();
    consumer->StartDialog(provider);
}
} // namespace

void InstallDialogVerbServices()
{
    NVerbServices& verbs = GetVerbServices();
    verbs.hasDialogProvider = &HasDialogProvider;
    verbs.hasDialogConsumer = &HasDialogConsumer;
    verbs.startDialog = &StartDialog;
}
