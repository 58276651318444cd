#pragma once
// The listening side of a dialog. Short name "DialogConsumer": the name of its
// definition block and of its saved state (nothing is saved).
//
// StartDialog copies the provider's text, description, icon and selection,
// and places the window of visible options. The copy is all the engine does
// with a dialog: nothing draws it, reveals its text, moves its selection or
// walks it on, so a dialog stays at its first node. Destroying the consumer
// hides the entity filed under "Dialog Backdrop" and puts the
// "DialogTimeDilation" time scale back to 1.
//
// Ownership: the component owns its copies and the deferred command lines.
// Main thread only.

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NHandle.h"
#include "core/NString.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NDialogProviderComponent;

class NDialogConsumerComponent : public NRTTIClass<NSerialComponent, "NDialogConsumerComponent">
{
public:
    // Options the window shows at once.
    static constexpr int32_t kVisibleOptions = 5;

    // Told about the dialog by entities that carry the component.
    using Callbacks = NDelegateList<bool(NDialogConsumerComponent*, NHandle)>;

    // Presentation values as StartDialog leaves them: place (x, y; negative
    // means the panel's own), reveal speed in characters per second, and
    // whether it shows.
    struct Presentation
    {
        float x = -1.0f;
        float charsPerSecond = -1.0f;
        float y = -1.0f;
        int32_t shown = 0;
    };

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
    Callbacks mCallbacks;            // default result false, stop flag clear
    NHandle mProviderHandle;
    NString mText;
    NString mDescription;
    NString mIcon;
    float mTextProgress = 0.0f;      // 0, or 1 for a blank text, which is complete
    int32_t mTextComplete = 0;
    int32_t mSelected = -1;          // index into the provider's options
    int32_t mFirstVisible = 0;       // first option index of the window
    NArray<NString> mDeferredActions;
    Presentation mPresentation;
};
