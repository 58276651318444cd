/*
 * Lets the player spin three display settings and applies them on leaving. The constructor copies
 * the current settings into members and keeps a second copy as the opening state; Spin changes the
 * first copy, rebuilds the selected text and compares the two. Back and the cancel message both go
 * to Leave, which passes on the result of that comparison, and OnConfirmApply hands the chosen
 * values to NAppScreen. The display modes are fetched again at each use, so the stored index is
 * checked before it is used to read one.
 */
#include "ui/VideoMenu.h"

#include "app/EngineSettings.h"
#include "app/NAppFlow.h"
#include "app/NAppScreen.h"
#include "core/NIndexedNames.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"
#include "ui/StockMenuItems.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"VideoMenu">;

// Positions of the items in the order the constructor adds them. HandleInput compares them with
// mSelected, so both orders must change together.
enum : int32_t
{
    kBack,
    kResolution,
    kWindowing,
    kVSync,
    kBrightness,
};

// "< label: value >" from two texts of the section.
NString SpinnerText(const NString& label, const NString& value)
{
    return NString("< ") + label + ": " + value + " >";
}

const NArray<NResolution>* DisplayModes()
{
    const NAppScreen* game = NAppScreen::Get();
    return game ? &game->GetScreenModes() : nullptr;
}
} // namespace

// The opening copies are initialised from the members they mirror, which works because the class
// declares them later: members are initialised in declaration order, not in the order written
// here.
VideoMenu::VideoMenu()
    : mResolutionIndex(FindCurrentResolution()), mWindowMode(EngineSettings::kFullscreen.Get() ? 1 : 0),
      mVSync(EngineSettings::kVSync.Get()), mOpenedResolutionIndex(mResolutionIndex), mOpenedWindowMode(mWindowMode),
      mOpenedVSync(mVSync)
{
    mCancelLocked = true;
    AddMenuButton(*this, kSection(), FixedName<"Back">(), 512.0f, 496.0f);
    AddMenuSpinner(*this, FormatResolution(), FixedName<"Spinner_AvailRes">(), 512.0f, 272.0f);
    AddMenuSpinner(*this, FormatWindowing(), FixedName<"Spinner_Windowing">(), 512.0f, 328.0f);
    AddMenuSpinner(*this, FormatVSync(), FixedName<"Spinner_VSync">(), 512.0f, 384.0f);
    NMenuItem* brightness = AddMenuButton(*this, kSection(), FixedName<"Brightness">(), 512.0f, 440.0f);
    const NAppScreen* game = NAppScreen::Get();
    // Without a screen object the entry is disabled too.
    brightness->mEnabled = game && game->IsBrightnessAvailable();
    NMenuUnderlay* underlay = AddUnderlay(80.0f, 64.0f);
    underlay->mWidth = std::max(underlay->mWidth, 960.0f);
    underlay->UpdateLayout();
}

int32_t VideoMenu::FindCurrentResolution()
{
    const NAppScreen* game = NAppScreen::Get();
    const NArray<NResolution>* modes = DisplayModes();
    if (!game || !modes)
        return 0;
    // Negative sizes become 0 first; cast directly they would turn into huge unsigned values and
    // match far larger modes.
    const auto width = static_cast<uint32_t>(std::max(game->GetChosenWidth(), 0));
    const auto height = static_cast<uint32_t>(std::max(game->GetChosenHeight(), 0));
    int32_t found = 0;
    for (uint32_t i = 0; i < modes->GetCount(); ++i)
    {
        const NResolution& mode = (*modes)[i];
        // Height counts only for equal widths, so 1280x1024 is accepted for a 1600x900 screen. The
        // last match wins, which gives the closest mode only if the list is sorted by width, then
        // height.
        if (mode.width < width || (mode.width == width && mode.height <= height))
            found = static_cast<int32_t>(i);
    }
    return found;
}

// Euclid's method: for 1920 and 1080 the rests are 840, 240, 120 and 0, and 120 is returned, which
// makes the ratio 16:9. Two zeros give 0, so FormatResolution tests the result before dividing by
// it.
int32_t VideoMenu::GreatestCommonDivisor(int32_t a, int32_t b)
{
    while (b != 0)
    {
        const int32_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

NString VideoMenu::FormatResolution() const
{
    const NArray<NResolution>* modes = DisplayModes();
    const NString label = GetMenuText(kSection(), FixedName<"Resolution">());
    if (!modes || mResolutionIndex < 0 || static_cast<uint32_t>(mResolutionIndex) >= modes->GetCount())
        return SpinnerText(label, NString("-"));
    const NResolution& mode = (*modes)[static_cast<uint32_t>(mResolutionIndex)];
    const auto w = static_cast<int32_t>(mode.width);
    const auto h = static_cast<int32_t>(mode.height);
    const int32_t g = GreatestCommonDivisor(w, h);
    int32_t a = g != 0 ? w / g : 0;
    int32_t b = g != 0 ? h / g : 0;
    const char* prefix = "";
    // 1280x800 reduces by 160 to 8:5 and is shown under its usual name, 16:10.
    if (a == 8 && b == 5)
    {
        a = 16;
        b = 10;
    }
    // These sizes reduce exactly to 683:384 and 85:48, so the nearest familiar ratio is shown
    // instead.
    if ((w == 1366 || w == 1360) && h == 768)
    {
        prefix = "~";
        a = 16;
        b = 9;
    }
    char value[64];
    snprintf(value, sizeof(value), "%dx%d (%s%d:%d)", w, h, prefix, a, b);
    return SpinnerText(label, NString(value));
}

NString VideoMenu::FormatWindowing() const
{
    return SpinnerText(GetMenuText(kSection(), FixedName<"Windowing">()),
                       GetMenuText(kSection(), IndexedName<"Windowing%d">(mWindowMode)));
}

NString VideoMenu::FormatVSync() const
{
    return SpinnerText(GetMenuText(kSection(), FixedName<"VSync">()),
                       GetMenuText(kSection(), mVSync ? FixedName<"On">() : FixedName<"Off">()));
}

void VideoMenu::Spin(int32_t step)
{
    NMenuItem* selected = GetSelectedItem();
    if (!selected)
        return;
    if (selected->mId == FixedName<"Spinner_AvailRes">())
    {
        const NArray<NResolution>* modes = DisplayModes();
        const int32_t count = modes ? static_cast<int32_t>(modes->GetCount()) : 0;
        mResolutionIndex += step;
        // Wraps at both ends: with three modes, a step right from 2 gives 0 and a step left from 0
        // gives 2. With an empty list the index ends at 0 either way and the text shows a dash.
        if (mResolutionIndex < 0)
            mResolutionIndex = std::max(count - 1, 0);
        else if (mResolutionIndex > count - 1)
            mResolutionIndex = 0;
        selected->SetText(FormatResolution());
    }
    else if (selected->mId == FixedName<"Spinner_Windowing">())
    {
        mWindowMode += step;
        if (mWindowMode < 0)
            mWindowMode = 1;
        else if (mWindowMode > 1)
            mWindowMode = 0;
        selected->SetText(FormatWindowing());
    }
    else if (selected->mId == FixedName<"Spinner_VSync">())
    {
        // With two states either direction is the same toggle, so the step is ignored.
        mVSync = !mVSync;
        selected->SetText(FormatVSync());
    }
    // Spun round to what it showed on opening, it has nothing to ask.
    mChanged = mResolutionIndex != mOpenedResolutionIndex || mWindowMode != mOpenedWindowMode ||
               mVSync != mOpenedVSync;
}

void VideoMenu::Leave()
{
    LeaveSettingsPage(*this, mChanged, kSection(), &VideoMenu::OnConfirmApply);
}

void VideoMenu::OnConfirmApply(void* menu)
{
    // The pointer must be the VideoMenu that Leave passed on, since the cast is unchecked.
    auto* video = static_cast<VideoMenu*>(menu);
    NAppScreen* game = NAppScreen::Get();
    const NArray<NResolution>* modes = DisplayModes();
    if (game && modes && video->mResolutionIndex != video->mOpenedResolutionIndex && video->mResolutionIndex >= 0 &&
        static_cast<uint32_t>(video->mResolutionIndex) < modes->GetCount())
    {
        const NResolution& mode = (*modes)[static_cast<uint32_t>(video->mResolutionIndex)];
        game->SetAllVideoOptions(static_cast<int32_t>(mode.width), static_cast<int32_t>(mode.height), video->mVSync,
                                 video->mWindowMode > 0);
    }
    else if (game)
    {
        // No other mode picked (or none to pick): the size kept for the
        // chosen window mode stays; the two switches apply.
        const bool fullscreen = video->mWindowMode > 0;
        using namespace EngineSettings;
        game->SetAllVideoOptions((fullscreen ? kWidthFullscreen : kWidthWindowed).Get(),
                                 (fullscreen ? kHeightFullscreen : kHeightWindowed).Get(), video->mVSync, fullscreen);
    }
    NMenuMgr::GetInstance()->CloseMenu();
}

void VideoMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    switch (message)
    {
    case kMenuLeft:
        Spin(-1);
        break;
    case kMenuRight:
        Spin(1);
        break;
    case kMenuAccept:
        switch (mSelected)
        {
        case kBack:
            Leave();
            break;
        // Accept acts as a step to the right on these two; on the resolution entry this switch
        // does nothing.
        case kWindowing:
        case kVSync:
            Spin(1);
            break;
        case kBrightness:
            if (NAppFlow* game = NAppFlow::Get())
                NMenuMgr::GetInstance()->OpenMenu(game->CreateBrightnessMenu());
            break;
        default:
            break;
        }
        break;
    case kMenuCancel:
        // Takes the same path as Back, so changed settings are not dropped without the question.
        Leave();
        break;
    default:
        break;
    }
}
