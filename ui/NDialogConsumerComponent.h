#pragma once
// The listening side of a dialog. Short name "DialogConsumer": the name of its
// definition block and of its saved state (nothing is saved).
//
// StartDialog copies the provider's text, description, icon and selection;
// the consumer shows that copy while its provider has a dialog node shown.
// Once per frame (kFrameGroup), while no menu or console holds the input, it
// reveals the text, moves the selection over the options that are not hidden
// ("Menus" controls "NavUp" and "NavDown"), and on "Accept" completes the text
// or, with the text complete, chooses the selected option or walks on, taking
// a fresh copy afterwards. While a dialog shows, the entity filed under
// "Dialog Backdrop" is shown and, in the late update (kLateGroup, after the
// fonts have emptied the previous frame's texts in kFrameGroup), the dialog is
// drawn over it (the drawing entry of ui/DialogServices.h); when it is over
// the backdrop is hidden.
//
// Ownership: the component owns its copies and the deferred command lines.
// Main thread only.

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NHandle.h"
#include "core/NString.h"
#include "core/NTickMgr.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NDialogProviderComponent;

// What a shown dialog draws: the text revealed so far, the description and
// icon, the window of visible options, and the box: the provider's "Dialog"
// panel, at the consumer's place when it has one (menu-screen units).
struct NDialogView
{
    struct Option
    {
        NString text;
        bool selected = false;
    };

    NString text;
    NString description;
    NString icon;
    NArray<Option> options; // at most kVisibleOptions, top first
    float x = 8.0f;
    float y = 8.0f;
    float width = 240.0f;
    float height = 0.0f;    // 0: as high as the content
};

class NDialogConsumerComponent : public NRTTIClass<NSerialComponent, "NDialogConsumerComponent">
{
public:
    // Options the window shows at once.
    static constexpr int32_t kVisibleOptions = 5;

    // Told about the dialog by entities that carry the component.
    using Callbacks = NDelegateList<bool(NDialogConsumerComponent*, NHandle)>;

    // Presentation values: place (x, y; negative means the panel's own),
    // reveal speed in characters per second, and whether it shows.
    struct Presentation
    {
        float x = -1.0f;
        float charsPerSecond = -1.0f;
        float y = -1.0f;
        int32_t shown = 0;
    };

    NDialogConsumerComponent();
    // Hides the dialog backdrop and puts the "DialogTimeDilation" time scale back to 1.
    ~NDialogConsumerComponent() override;

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Takes the provider's state (and becomes its consumer); stops after
    // storing the handle when it is not a live provider.
    void StartDialog(NDialogProviderComponent* provider);
    void AddDeferredAction(const NString& line);
    // The provider's options that are not hidden; 0 without a provider.
    int32_t CountVisibleOptions() const;
    // Keeps the selection third from the top of the window when the list allows.
    void UpdateOptionWindow();

    // ---- Presentation ----
    // The provider whose dialog this consumer shows now, or null.
    NDialogProviderComponent* GetShownProvider() const;
    // One frame: reveal, selection and confirmation from the controls, and
    // the backdrop.
    void Update(float dt);
    // Hands the shown dialog's view to the drawing entry.
    void Draw() const;
    // Moves the selection by step over the visible options, stopping at the ends.
    void MoveSelection(int32_t step);
    // Completes the text, or chooses the selected option or walks on.
    void Confirm();
    void BuildView(NDialogView& view) const;

    Callbacks& GetCallbacks() { return mCallbacks; }
    NHandle GetProviderHandle() const { return mProviderHandle; }
    const NString& GetText() const { return mText; }
    const NString& GetDescription() const { return mDescription; }
    const NString& GetIcon() const { return mIcon; }
    float GetTextProgress() const { return mTextProgress; }
    bool IsTextComplete() const { return mTextComplete != 0; }
    int32_t GetSelected() const { return mSelected; }
    int32_t GetFirstVisible() const { return mFirstVisible; }
    const NArray<NString>& GetDeferredActions() const { return mDeferredActions; }
    const Presentation& GetPresentation() const { return mPresentation; }

private:
    class Ticker : public NTickable
    {
    public:
        explicit Ticker(NDialogConsumerComponent& owner) : NTickable(kFrameGroup | kLateGroup), mOwner(owner) {}
        void Tick(float dt, uint8_t mask) override
        {
            if ((mask & kFrameGroup) != 0)
                mOwner.Update(dt);
            if ((mask & kLateGroup) != 0)
                mOwner.Draw();
        }
        void LateTick(float, uint8_t) override {}

    private:
        NDialogConsumerComponent& mOwner;
    };

    // Hides the backdrop and clears the shown flag once the dialog is over.
    void EndPresentation();

    Callbacks mCallbacks;            // default result false, stop flag clear
    NHandle mProviderHandle;
    NString mText;
    NString mDescription;
    NString mIcon;
    float mTextProgress = 0.0f;      // characters revealed
    int32_t mTextComplete = 0;
    int32_t mSelected = -1;          // index into the provider's options
    int32_t mFirstVisible = 0;       // first option index of the window
    NArray<NString> mDeferredActions;
    Presentation mPresentation;
    Ticker mTicker;
};
