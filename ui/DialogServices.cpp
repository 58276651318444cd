/*
 * Supplies the dialog entries of the script verbs' service table through one stateless object,
 * which looks up the dialog components of the entities it is given.
 */
#include "ui/DialogServices.h"

#include "entity/ComponentAccess.h"
#include "entity/VerbServices.h"
#include "ui/NDialogConsumerComponent.h"
#include "ui/NDialogProviderComponent.h"

namespace
{
class NDialogVerbs final : public NDialogVerbServices
{
public:
    bool HasDialogProvider(NEntity* entity) override
    {
        return GetComponent<NDialogProviderComponent>(entity) != nullptr;
    }

    bool HasDialogConsumer(NEntity* entity) override
    {
        return GetComponent<NDialogConsumerComponent>(entity) != nullptr;
    }

    void StartDialog(NEntity* providerEntity, NEntity* consumerEntity) override
    {
        NDialogProviderComponent* provider = GetComponent<NDialogProviderComponent>(providerEntity);
        NDialogConsumerComponent* consumer = GetComponent<NDialogConsumerComponent>(consumerEntity);
        if (provider == nullptr || consumer == nullptr)
            return;
        // The handle goes in before Begin because value tokens stay as written while the provider
        // has no live consumer. An entity lacking its component ends the call above with nothing
        // changed.
        provider->SetConsumerHandle(consumer->GetHandle());
        provider->Begin();
        consumer->StartDialog(provider);
    }
};

NDialogVerbs gDialogVerbs;
} // namespace

void InstallDialogVerbServices()
{
    GetVerbServices().dialog = &gDialogVerbs;
}
