/*
 * Holds the listener's copy of a dialog and works out which options fit in its window. StartDialog
 * takes the provider's state and registers this component with it; the option methods then go back
 * to the provider through the stored handle, so they need that handle set first. The destructor
 * undoes the dialog's effects on the backdrop and on the time scale, and skips either one if its
 * service or entity is absent.
 */
#include "ui/NDialogConsumerComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "ui/DialogServices.h"
#include "ui/NDialogBackdrop.h"
#include "ui/NDialogNode.h"
#include "ui/NDialogProviderComponent.h"

#include <algorithm>

namespace
{
constexpr float kDefaultCharsPerSecond = 60.0f;

// The renderable component of the entity filed as the dialog backdrop, when
// that entity is one.
NRenderableComponent* BackdropRenderables()
{
    static const NHashedString backdropName = NHashedString::FromText("Dialog Backdrop");
    NDialogServices* services = GetDialogServices();
    NEntity* entity = services != nullptr ? services->NamedEntity(backdropName) : nullptr;
    // The name alone does not prove the type, so an entity of another class filed under it is
    // ignored.
    if (entity == nullptr || !entity->IsA(NDialogBackdrop::StaticTypeId()))
        return nullptr;
    return GetComponent<NRenderableComponent>(entity);
}
} // namespace

NDialogConsumerComponent::~NDialogConsumerComponent()
{
    static const NHashedString dilation = NHashedString::FromText("DialogTimeDilation");
    if (NRenderableComponent* renderables = BackdropRenderables())
        renderables->SetVisible(false);
    if (NDialogServices* services = GetDialogServices())
        services->SetTimeScale(dilation, 1.0f);
}

NHashedString NDialogConsumerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("DialogConsumer");
    return id;
}

void NDialogConsumerComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NDialogConsumerComponent::StartDialog(NDialogProviderComponent* provider)
{
    // Stored before the null test, so a null provider replaces the previous handle but leaves the
    // earlier text and selection in place.
    mProviderHandle = HandleOf(provider);
    if (provider == nullptr)
        return;
    mText = provider->GetText();
    mDescription = provider->GetDescription();
    mIcon = provider->GetIcon();
    mTextProgress = 0.0f;
    mTextComplete = 0;
    // Only a single space counts as blank and starts out complete; an empty string does not match
    // and starts at progress 0.
    if (mText == " ")
    {
        mTextProgress = 1.0f;
        mTextComplete = 1;
    }
    // Filled in declaration order, x, charsPerSecond, y, shown, so the reveal speed is the second
    // value, between the two coordinates.
    mPresentation = Presentation{-1.0f, kDefaultCharsPerSecond, -1.0f, 1};
    provider->SetConsumerHandle(GetHandle());
    if (provider->GetOptions().GetCount() != 0)
    {
        mSelected = provider->GetSelectedOption();
        mFirstVisible = provider->GetSelectedOption();
        // Needs the handle and mSelected assigned above, since it reads both.
        UpdateOptionWindow();
    }
}

void NDialogConsumerComponent::AddDeferredAction(const NString& line)
{
    mDeferredActions.Add(line);
}

int32_t NDialogConsumerComponent::CountVisibleOptions() const
{
    // The handle is resolved on each call, and a failed cast counts as no options.
    const auto* provider = Cast<NDialogProviderComponent>(mProviderHandle);
    if (provider == nullptr)
        return 0;
    int32_t count = 0;
    for (const NDialogOptionEntry& entry : provider->GetOptions())
    {
        if (entry.option != nullptr && !entry.option->mHidden)
            ++count;
    }
    return count;
}

void NDialogConsumerComponent::UpdateOptionWindow()
{
    // With 10 visible options the window can start at 5 at the latest: selection 4 gives 2,
    // selection 9 gives min(7, 5) = 5, and selection 1 gives 0. With five options or fewer the
    // upper bound is 0, so the window stays at the top.
    mFirstVisible = std::min(std::max(mSelected - 2, 0), std::max(CountVisibleOptions() - kVisibleOptions, 0));
}
