/*
 * Asks for the inputs of a fixed table one by one, records what the device sends for each and
 * turns the differences into device translations. The constructor picks the table's column by
 * whether a controller slot is in use. HandleInput works on the frame message and hands Advance
 * either a captured input or, on Backspace, the expected one. Advance stores it under stepIndex,
 * which indexes steps and captured alike, and calls Finish after the last step. Escape closes the
 * menu without passing through Finish, so the stored translations stay untouched.
 */
#include "ui/ControllerWizardMenu.h"

#include "app/KeyCodes.h"
#include "app/NAppFlow.h"
#include "app/NAppFrame.h"
#include "core/RichText.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"
#include "ui/StockMenuItems.h"

#include <cmath>

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"JoysticksMenu">;
// Where the footer is drawn, and its scale (of the font's own size).
constexpr float kFooterX = 128.0f;
constexpr float kFooterY = 576.0f;
constexpr float kFooterScale = 0.5f;
constexpr float kMarginX = 80.0f;
constexpr float kMarginY = 64.0f;

// One row of the step table: a button index >= 0, or an axis code with a direction.
struct Input
{
    int32_t button;
    int32_t axis;
    float direction;
};
constexpr Input Button(int32_t index)
{
    return Input{index, 0, 0.0f};
}
constexpr Input Axis(int32_t code, float direction)
{
    // The button index -1 is what sends MakeBinding down its axis path.
    return Input{-1, code, direction};
}

// The kind picks the wording of the instruction and nothing else: the triggers are worded as
// buttons although the controller column reads them as axes.
struct StepRow
{
    const char* glyph;
    int32_t kind;
    Input controller;
    Input joystick;
};

// The game-controller column uses SDL's numbering of controller buttons and
// the axis codes 34-39; the joystick column joystick buttons, the axes X, Y,
// Z and rotation Z (4, 5, 6, 9) and the hat (32, 33).
constexpr StepRow kSteps[] = {
    {"a", 1, Button(0), Button(1)},
    {"b", 1, Button(1), Button(2)},
    {"x", 1, Button(2), Button(0)},
    {"y", 1, Button(3), Button(3)},
    {"dp_up", 1, Button(11), Axis(33, -1.0f)},
    {"dp_down", 1, Button(12), Axis(33, 1.0f)},
    {"dp_left", 1, Button(13), Axis(32, -1.0f)},
    {"dp_right", 1, Button(14), Axis(32, 1.0f)},
    {"lb", 1, Button(9), Button(4)},
    {"rb", 1, Button(10), Button(5)},
    {"lt", 1, Axis(38, 1.0f), Button(6)},
    {"rt", 1, Axis(39, 1.0f), Button(7)},
    {"lsy-", 2, Axis(35, -1.0f), Axis(5, -1.0f)},
    {"lsy+", 2, Axis(35, 1.0f), Axis(5, 1.0f)},
    {"lsx-", 2, Axis(34, -1.0f), Axis(4, -1.0f)},
    {"lsx+", 2, Axis(34, 1.0f), Axis(4, 1.0f)},
    {"rsy-", 2, Axis(37, -1.0f), Axis(9, -1.0f)},
    {"rsy+", 2, Axis(37, 1.0f), Axis(9, 1.0f)},
    {"rsx-", 2, Axis(36, -1.0f), Axis(6, -1.0f)},
    {"rsx+", 2, Axis(36, 1.0f), Axis(6, 1.0f)},
    {"lsb", 1, Button(7), Button(10)},
    {"rsb", 1, Button(8), Button(11)},
    {"back", 1, Button(4), Button(8)},
    {"start", 1, Button(6), Button(9)},
};

// Turns one table cell into a binding. Controller buttons go through the handler's PadButtonOf,
// joystick buttons are used as they stand, and for an axis buttonDevice plays no part: the
// joystick cell of dp_up becomes axis 33 with direction -1.
NControlBinding MakeBinding(const Input& input, int32_t buttonDevice)
{
    if (input.button >= 0)
    {
        const NInputHandler* handler = NInputHandler::GetInstance();
        const int32_t index =
            buttonDevice == NControlBinding::kControllerButton ? handler->PadButtonOf(input.button) : input.button;
        return NControlBinding::MakeButton(buttonDevice, index);
    }
    return NControlBinding::MakeAxis(input.axis, input.direction);
}

// Keyboard keys, mouse buttons and mouse axes never fill a step.
bool IsPadInput(const NControlBinding& binding)
{
    // The mouse axes form one closed range of codes, from kMouseX to kMouseWheel; axis codes on
    // either side of it count as pad input.
    if (binding.mKind == NControlBinding::kAxis)
        return binding.mCode < NControlBinding::kMouseX || binding.mCode > NControlBinding::kMouseWheel;
    if (binding.mKind == NControlBinding::kButton)
        return binding.mCode != NControlBinding::kKey && binding.mCode != NControlBinding::kMouseButton;
    return true;
}

NString GlyphImage(const char* set, const NString& glyph)
{
    // For the set xbox and the glyph dp_up the image source reads xbox:dp_up:no.
    return NString("<img src=\"") + set + ":" + glyph + ":no\"/>";
}

// Called by the constructor and the destructor as a pair, so the state lasts exactly as long as
// the menu object.
void SetCapturing(bool capturing)
{
    if (NAppFlow* game = NAppFlow::Get())
        game->SetInputCaptureMenuOpen(capturing);
}
} // namespace

void ControllerWizardMenu::BuildSteps(bool gameController, NArray<ControllerWizardStep>& out)
{
    // Both columns share the rows, so a step index means the same pad input for either kind of
    // device.
    out.Clear();
    for (const StepRow& row : kSteps)
    {
        ControllerWizardStep step;
        step.glyphName = row.glyph;
        step.stepKind = row.kind;
        step.defaultBinding = gameController ? MakeBinding(row.controller, NControlBinding::kControllerButton)
                                             : MakeBinding(row.joystick, NControlBinding::kJoystickButton);
        out.Add(step);
    }
}

ControllerWizardMenu::ControllerWizardMenu()
{
    SetCapturing(true);
    // Must come before the controller slot is read below, as that choice decides which defaults
    // the steps get.
    if (NAppFlow* app = NAppFlow::Get())
        app->RestartInput();
    mCancelLocked = true;

    NMenuFont* font = NMenuMgr::GetMenuFont();
    const float scale = GetMenuTextScale(1.0f);
    // The bracketed texts are placeholders that UpdateTexts replaces before the panel is made.
    guideItem = AddItem(new NMenuLabel(NString("[guide]"), 512.0f, 128.0f, 2, font, scale, gNullNameId));
    AddItem(new NMenuLabel(GetMenuText(kSection(), FixedName<"WizardGuide3">()).ExpandNewlineEscapes(), 512.0f, 320.0f,
                           2, font, scale * 0.65f, gNullNameId));
    glyphItem = AddItem(new NMenuLabel(NString("[glyph]"), 512.0f, 224.0f, 2, font, scale, gNullNameId));
    footerText = GetMenuText(kSection(), FixedName<"WizardGuide4">()).ExpandNewlineEscapes();

    BuildSteps(NInputHandler::GetInstance()->GetControllerSlot() >= 0, steps);
    // One slot for each step, so that Advance can write by index.
    captured.SetCount(steps.GetCount());
    cooldown = kCooldown;
    stepIndex = 0;
    busy = false;
    // The first step's texts have to be in place before the underlay is made and framed.
    UpdateTexts();
    FramePanel(*AddUnderlay(kMarginX, kMarginY));
}

void ControllerWizardMenu::FramePanel(NMenuUnderlay& panel) const
{
    NMenuFont* font = NMenuMgr::GetMenuFont();
    if (!font)
        return;
    // The footer is no item: the panel grows to frame it as well.
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureText(footerText, kFooterScale, kFooterScale, width, height);
    // The new panel is the union of the old one and the footer with its margins. A panel from 200
    // to 800 and a footer 500 wide give left 48, right 800, so width 752 and centre 424.
    const float left = std::fmin(panel.mLeft, kFooterX - kMarginX);
    const float top = std::fmin(panel.mTop, kFooterY - kMarginY);
    const float right = std::fmax(panel.mLeft + panel.mWidth, kFooterX + width + kMarginX);
    const float bottom = std::fmax(panel.mTop + panel.mHeight, kFooterY + height + kMarginY);
    panel.mCenterX = (left + right) * 0.5f;
    panel.mCenterY = (top + bottom) * 0.5f;
    panel.mWidth = right - left;
    panel.mHeight = bottom - top;
    panel.UpdateLayout();
}

ControllerWizardMenu::~ControllerWizardMenu()
{
    SetCapturing(false);
}

void ControllerWizardMenu::UpdateTexts()
{
    // Reached once more after the last step, when stepIndex equals the number of steps; the texts
    // go blank instead of reading past the array.
    if (!InSteps())
    {
        guideItem->SetText(NString());
        glyphItem->SetText(NString());
        return;
    }
    const ControllerWizardStep& step = steps[static_cast<uint32_t>(stepIndex)];
    NString phrase;
    if (step.stepKind == 1)
        phrase = GetMenuText(kSection(), FixedName<"WizardGuide1_Button">());
    else if (step.stepKind == 2)
        phrase = GetMenuText(kSection(), FixedName<"WizardGuide1_Axis">());
    guideItem->SetText(GetMenuText(kSection(), FixedName<"WizardGuide1">()).Replace(NString("%s"), phrase));
    // The pieces are joined before parsing, so both glyph images and the words between them end up
    // in one text.
    glyphItem->SetText(ParseMarkupText(GlyphImage("xbox", step.glyphName) + " " +
                                       GetMenuText(kSection(), FixedName<"WizardGuide2">()) + " " +
                                       GlyphImage("ps", step.glyphName)));
}

// Needs a current step, which both callers check. The 24th input is stored at index 23, the index
// becomes 24 and Finish runs.
void ControllerWizardMenu::Advance(const NControlBinding& input)
{
    captured[static_cast<uint32_t>(stepIndex)] = input;
    ++stepIndex;
    UpdateTexts();
    if (!InSteps())
        Finish();
}

void ControllerWizardMenu::Finish()
{
    NDeviceTranslations* translations = NDeviceTranslations::GetInstance();
    // Old rows of the device are dropped first, so the result holds this run's differences alone.
    // If the expected input is button 1 and the device sent button 0, the row leads from 1 to 0;
    // equal inputs leave no row.
    translations->ClearActiveDevice();
    translations->SetActiveDeviceName();
    for (uint32_t i = 0; i < steps.GetCount(); ++i)
    {
        if (NControlBinding::Differs(captured[i], steps[i].defaultBinding))
            translations->SetActiveDeviceRow(steps[i].defaultBinding, captured[i]);
    }
    // The bindings pick up the new rows here, before the menu closes.
    NControlMgr::GetInstance()->ApplyDeviceTranslations();
    NMenuMgr::GetInstance()->CloseMenu();
}

void ControllerWizardMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message == kMenuOpened)
    {
        mSelected = 0;
        return;
    }
    if (message != kMenuFrame)
        return;
    // The footer is drawn by hand on each frame, ahead of the busy check, so it stays visible
    // while the menu is closing.
    if (NMenuFont* font = NMenuMgr::GetMenuFont())
    {
        const NColor32 white{255, 255, 255, 255};
        font->DrawText(footerText, kFooterX, kFooterY, kFooterScale, kFooterScale, white, white, false);
    }
    // May run far below zero; the code below merely asks whether it is still positive.
    if (NAppFrame* game = NAppFrame::Get())
        cooldown -= game->GetClock().mEngineDelta;
    if (busy)
        return;
    const NInputHandler* input = NInputHandler::GetInstance();
    if (input->IsKeyPressed(input->KeyCodeOf(kKeyEscape)))
    {
        // Keeps later frames from asking for a second close or taking more input.
        busy = true;
        NMenuMgr::GetInstance()->CloseMenu();
        return;
    }
    if (input->IsKeyPressed(input->KeyCodeOf(kKeyBackspace)))
    {
        if (InSteps())
            Advance(steps[static_cast<uint32_t>(stepIndex)].defaultBinding);
        return;
    }
    NControlBinding found;
    // After the last step the menu can still get frames; the step check keeps them from writing
    // past captured.
    if (!input->CaptureNewInput(found) || !InSteps() || !IsPadInput(found))
        return;
    if (cooldown > 0.0f)
    {
        // During the cooldown an input passes if it differs from the one just stored: after button
        // 0, another button 0 within 0.2 s is ignored while button 2 is taken. The first step has
        // no predecessor, so it waits out the full cooldown.
        const bool differsFromPrevious =
            stepIndex > 0 && NControlBinding::Differs(found, captured[static_cast<uint32_t>(stepIndex - 1)]);
        if (!differsFromPrevious)
            return;
    }
    cooldown = kCooldown;
    Advance(found);
}
