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
    if (entity == nullptr || !entity->IsA(NDialogBackdrop::StaticTypeId()))
        return nullptr;
    return GetComponent<NRenderableComponent>(entity);
}

void SetBackdropVisible(bool visible)
{
    NRenderableComponent* renderables = BackdropRenderables();
    if (renderables != nullptr && renderables->IsVisible() != visible)
        renderables->SetVisible(visible);
}

// Options the player may move the selection to.
bool IsSelectable(const NDialogOptionEntry& entry)
{
    return entry.option != nullptr && !entry.option->mHidden && !entry.option->mNoSelect;
}

bool Pressed(NDialogServices& services, const char* control)
{
    static const NHashedString menus = NHashedString::FromText("Menus");
    return services.ControlPressed(menus, NHashedString::FromText(control));
}

// The first chars characters of text; records count as their glyphs and are
// never cut.
NString FirstChars(const NString& text, int chars)
{
    int low = 0;
    int high = text.GetByteLength();
    while (low < high)
    {
        const int middle = low + (high - low + 1) / 2;
        if (text.CountChars(middle) <= chars)
            low = middle;
        else
            high = middle - 1;
    }
    return NString(text.GetText(), low);
}
} // namespace

NDialogConsumerComponent::NDialogConsumerComponent() : mTicker(*this)
{
}

NDialogConsumerComponent::~NDialogConsumerComponent()
{
    static const NHashedString dilation = NHashedString::FromText("DialogTimeDilation");
    SetBackdropVisible(false);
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
    mProviderHandle = HandleOf(provider);
    if (provider == nullptr)
        return;
    mText = provider->GetText();
    mDescription = provider->GetDescription();
    mIcon = provider->GetIcon();
    mTextProgress = 0.0f;
    mTextComplete = 0;
    if (mText == " ")
    {
        mTextProgress = 1.0f;
        mTextComplete = 1;
    }
    mPresentation = Presentation{-1.0f, kDefaultCharsPerSecond, -1.0f, 1};
    provider->SetConsumerHandle(GetHandle());
    if (provider->GetOptions().GetCount() != 0)
    {
        mSelected = provider->GetSelectedOption();
        mFirstVisible = provider->GetSelectedOption();
        UpdateOptionWindow();
    }
}

void NDialogConsumerComponent::AddDeferredAction(const NString& line)
{
    mDeferredActions.Add(line);
}

int32_t NDialogConsumerComponent::CountVisibleOptions() const
{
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
    mFirstVisible = std::min(std::max(mSelected - 2, 0), std::max(CountVisibleOptions() - kVisibleOptions, 0));
}

NDialogProviderComponent* NDialogConsumerComponent::GetShownProvider() const
{
    if (mPresentation.shown == 0)
        return nullptr;
    auto* provider = Cast<NDialogProviderComponent>(mProviderHandle);
    if (provider == nullptr || provider->GetCurrent() == nullptr || provider->GetConsumerHandle() != GetHandle())
        return nullptr;
    return provider;
}

void NDialogConsumerComponent::Update(float dt)
{
    if (GetShownProvider() == nullptr)
    {
        if (mPresentation.shown != 0)
            EndPresentation();
        return;
    }
    SetBackdropVisible(true);
    if (mTextComplete == 0)
    {
        const float total = static_cast<float>(mText.CountChars(-1));
        mTextProgress = mPresentation.charsPerSecond > 0.0f ? mTextProgress + dt * mPresentation.charsPerSecond : total;
        if (mTextProgress >= total)
        {
            mTextProgress = total;
            mTextComplete = 1;
        }
    }

    NDialogServices* services = GetDialogServices();
    if (services != nullptr && !services->InputBlocked())
    {
        if (Pressed(*services, "NavUp"))
            MoveSelection(-1);
        if (Pressed(*services, "NavDown"))
            MoveSelection(1);
        if (Pressed(*services, "Accept"))
            Confirm();
    }
}

void NDialogConsumerComponent::Draw() const
{
    NDialogServices* services = GetDialogServices();
    if (services == nullptr || GetShownProvider() == nullptr)
        return;
    NDialogView view;
    BuildView(view);
    services->DrawDialog(view);
}

void NDialogConsumerComponent::MoveSelection(int32_t step)
{
    const NDialogProviderComponent* provider = GetShownProvider();
    if (provider == nullptr || step == 0)
        return;
    const NArray<NDialogOptionEntry>& options = provider->GetOptions();
    const int32_t count = static_cast<int32_t>(options.GetCount());
    const int32_t direction = step > 0 ? 1 : -1;
    for (int32_t moves = step * direction; moves > 0; --moves)
    {
        int32_t next = mSelected + direction;
        while (next >= 0 && next < count && !IsSelectable(options[static_cast<uint32_t>(next)]))
            next += direction;
        if (next < 0 || next >= count)
            break;
        mSelected = next;
    }
    UpdateOptionWindow();
}

void NDialogConsumerComponent::Confirm()
{
    NDialogProviderComponent* provider = GetShownProvider();
    if (provider == nullptr)
        return;
    if (mTextComplete == 0)
    {
        mTextProgress = static_cast<float>(mText.CountChars(-1));
        mTextComplete = 1;
        return;
    }
    const NArray<NDialogOptionEntry>& options = provider->GetOptions();
    if (options.GetCount() != 0)
    {
        if (mSelected < 0 || static_cast<uint32_t>(mSelected) >= options.GetCount() ||
            !IsSelectable(options[static_cast<uint32_t>(mSelected)]) || !provider->ChooseOption(mSelected))
            return;
    }
    else if (provider->IsWalking())
    {
        return;
    }
    else
    {
        provider->Advance(false, false);
    }
    if (provider->GetCurrent() != nullptr)
        StartDialog(provider);
    else
        EndPresentation();
}

void NDialogConsumerComponent::BuildView(NDialogView& view) const
{
    view.text = mTextComplete != 0 ? mText : FirstChars(mText, static_cast<int>(mTextProgress));
    view.description = mDescription;
    view.icon = mIcon;
    view.options.RemoveAll();
    const auto* provider = Cast<NDialogProviderComponent>(mProviderHandle);
    if (provider == nullptr)
        return;
    static const NHashedString panelName = NHashedString::FromText("Dialog");
    const NDialogPanel& panel = provider->GetPanels().Find(panelName);
    view.x = mPresentation.x >= 0.0f ? mPresentation.x : panel.x;
    view.y = mPresentation.y >= 0.0f ? mPresentation.y : panel.y;
    view.width = panel.w;
    view.height = panel.h;
    const NArray<NDialogOptionEntry>& options = provider->GetOptions();
    for (uint32_t i = static_cast<uint32_t>(std::max(mFirstVisible, 0));
         i < options.GetCount() && view.options.GetCount() < static_cast<uint32_t>(kVisibleOptions); ++i)
    {
        if (options[i].option == nullptr || options[i].option->mHidden)
            continue;
        view.options.Add(NDialogView::Option{options[i].text, static_cast<int32_t>(i) == mSelected});
    }
}

void NDialogConsumerComponent::EndPresentation()
{
    mPresentation.shown = 0;
    SetBackdropVisible(false);
}
