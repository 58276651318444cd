#pragma once
// The drawing of a shown dialog: the program's drawing entry of the dialog
// services (ui/DialogServices.h), called once a frame by the consumer while
// its dialog shows.
//
// The dialog's box is the provider's "Dialog" panel (or the consumer's own
// place), in units of the 1024 x 768 menu screen scaled to the chosen
// resolution's height; a panel of no height grows to hold its content. Inside
// it, a margin in from the edges, stand the text revealed so far, wrapped to
// the box, then the option window, one option a row with the selected one
// marked and highlighted, then the description in grey. Texts are 28 units
// high (the engine's label size) in the engine's HUD font
// (NBaseGame::GetHUDFont, which draws in pixels of the chosen resolution),
// inline images included.
//
// The box is drawn by the entity filed under "Dialog Backdrop": an
// NDialogBackdrop with one NDialogBackdropQuad in the render group
// "__VELK_Dialog_Backdrop_Group", which the engine's render path draws at the
// start of the HUD pass, before any font. The first drawing makes and files
// it; the consumer hides it when the dialog is over, and the application
// deletes it with its named entities. Main thread only.

#include "core/NArray.h"

#include <cstdint>

class NFont;
struct NDialogView;

// Where a dialog's parts go, in pixels of the chosen resolution (y down).
struct NDialogLayout
{
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mScale = 1.0f;          // text scale of the font
    float mTextX = 0.0f;          // left edge of every text
    float mTextY = 0.0f;
    float mWrapWidth = 0.0f;
    float mBottomLimit = 0.0f;    // texts end above it: the box's inner edge, or the screen's
    float mOptionX = 0.0f;        // options stand behind the marker
    NArray<float> mOptionY;       // one row per option of the view
    float mDescriptionY = 0.0f;
};

inline constexpr uint32_t kDialogTextColour = 0xFFFFFFFFu;        // white
inline constexpr uint32_t kDialogOptionColour = 0xFFC8C8C8u;      // light grey
inline constexpr uint32_t kDialogSelectedColour = 0xFF40D6FFu;    // amber (red in the lowest byte)
inline constexpr uint32_t kDialogDescriptionColour = 0xFFA0A0A0u; // grey

// Lays the view out for the font on a screen of the given height in pixels.
NDialogLayout LayOutDialog(const NDialogView& view, NFont& font, float screenHeight);
// Queues the view's texts into the font where the layout puts them.
void QueueDialogText(const NDialogView& view, const NDialogLayout& layout, NFont& font);
// The drawing entry: the box onto the layout's rectangle, shown, and the texts.
void DrawDialog(const NDialogView& view);
