#pragma once
// Menu item widgets. An item is a text placed in menu space: its anchor point
// and alignment code say which point of its measured box sits where
// (1 top-left, 2 top-centre, 3 top-right, 4 middle-left, 5 middle-right,
// 6 bottom-left, 7 bottom-centre, 8 bottom-right, anything else the centre).
// Behind each item the renderer draws a quad (the shared item quad, one
// instance per item) whose shader reads the item's rectangle and colour from
// the item, its parameter source.
//
// A text never passes its room: the menu space inside the panels' margin on
// the sides its alignment lets the box grow to. A box measured wider shrinks
// its text scale to fit (and grows back when a shorter text comes); long
// sentences are broken into lines instead with SetTextWrapped.
//
// NMenuItem is a plain entry (selectable; a click accepts); NMenuLabel a text
// that is never selected. The value items are in NMenuSlider.h, the text box
// in NMenuTextBox.h.
//
// Ownership: an item belongs to the menu it is added to (NMenu::AddItem).
// Main thread only.

#include "core/NHashedString.h"
#include "core/NString.h"
#include "entity/NShaderParamSource.h"
#include "ui/NMenuMessage.h"

#include <cstdint>

class NMenu;
class NMenuFont;
class NRenderableInst;
struct NColor32;

class NMenuItem : public NShaderParamSource
{
public:
    // mClickKind: what a mouse click on the item does.
    static constexpr int32_t kClickAccept = 0;
    static constexpr int32_t kClickLeftRight = 1; // by the half clicked
    static constexpr int32_t kClickUpDown = 2;
    static constexpr int32_t kClickSlider = 3;    // the knob jumps to the pointer and follows it

    // Joins the shared item quad (the first item builds it) and makes the
    // item's hidden quad instance in the title-screen group.
    NMenuItem();
    ~NMenuItem() override;
    NMenuItem(const NMenuItem&) = delete;
    NMenuItem& operator=(const NMenuItem&) = delete;

    // A plain entry, laid out.
    NMenuItem(const NString& text, float x, float y, int32_t alignment, NMenuFont* font, float textScale,
              NHashedString id);

    // Kinds 12 and above go to the owner menu; the others are ignored.
    virtual void HandleInput(int32_t message, const NMenuPointerEvent* pointer);
    virtual void SetText(const NString& text);
    // Grows (min, max) to take in the item's box.
    virtual void ExpandBounds(float min[2], float max[2]) const;
    virtual bool IsDisabled() const { return !mEnabled; }
    virtual bool IsSelectable() const { return mEnabled; }
    virtual bool TakesInputWhenActive() const { return false; }
    virtual bool IsHorizontalValue() const { return false; }
    virtual bool IsVerticalValue() const { return false; }
    virtual void Step(int32_t /*delta*/) {}
    virtual void Drag(float /*distance*/) {}
    virtual void PointAt(float /*x*/) {}
    virtual void EndDrag() {}
    // The text with its shadow at (mLeft, mTop).
    virtual void Draw(NColor32 color, NColor32 second, bool flag);
    virtual void SetActive(bool active);
    virtual void OnSelected() {}
    virtual bool HasQuad() const { return true; }
    // Size at the full scale, shrunk to the room, then the corner from the
    // anchor by the alignment, floored.
    virtual void UpdateLayout();
    virtual void UpdateSize();
    virtual void MeasureContent(float& width, float& height, float scale);

    // The widest the box may be, in menu units; 0 when the anchor lies in the
    // margin on a side the box grows to, which leaves the text as it is.
    virtual float GetRoom() const;

    // Sets the anchor, font, scale and alignment, then lays the item out.
    void Place(float x, float y, int32_t alignment, NMenuFont* font, float textScale);
    // Sets the text with the blank before each word that would pass the room
    // (at the full scale) turned into a line break.
    void SetTextWrapped(const NString& text);
    void ShowQuad(bool shown);
    bool Contains(float x, float y) const;

    // ---- Parameter source of the quad ----
    NRTTIBase* GetOwner() override;
    // "wvpMat", "elemTex" and "SelectionColor"; others go to the attached sources.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NMenu* mOwner = nullptr;
    int32_t mClickKind = kClickAccept;
    int32_t mNeighbors[5] = {-1, -1, -1, -1, -1}; // item reached by up, down, left, right, next
    bool mEnabled = true;
    NString mText;
    float mAnchorX = 0.0f;
    float mAnchorY = 0.0f;
    float mLeft = 0.0f;   // derived from the anchor, size and alignment; whole units
    float mTop = 0.0f;
    float mWidth = 0.0f;  // measured
    float mHeight = 0.0f;
    int32_t mAlignment = 0;
    NMenuFont* mFont = nullptr; // null measures and draws nothing
    float mTextScale = 1.0f; // drawn: mFullScale, less when the text is wider than its room
    float mFullScale = 1.0f; // the scale the menu asked for
    NHashedString mId = gNullNameId;
    bool mIsActive = false;
    NRenderableInst* mQuad = nullptr; // null while the renderer does not run
};

// A text that is never selected, drawn light grey.
class NMenuLabel : public NMenuItem
{
public:
    using NMenuItem::NMenuItem;
    bool IsDisabled() const override { return false; }
    bool IsSelectable() const override { return false; }
};

// The corner of a box of the given size whose alignment point is the anchor.
void PlaceBox(float anchorX, float anchorY, float width, float height, int32_t alignment, float& left, float& top);
