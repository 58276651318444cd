#pragma once
// The messages a menu and its items receive through HandleInput: input from
// the menu manager's per-frame input, what the manager did to the stack, and
// what items tell their menu. Only the pointer message carries a payload.

#include <cstdint>

enum NMenuMessageKind : int32_t
{
    kMenuInputBegin = 2,
    kMenuInputEnd = 3,
    kMenuUp = 4,
    kMenuDown = 5,
    kMenuLeft = 6,
    kMenuRight = 7,
    kMenuNext = 8,
    kMenuAccept = 9,
    kMenuCancel = 10,
    kMenuPointer = 11,     // payload: NMenuPointerEvent
    kMenuOpened = 14,      // just pushed; the top
    kMenuClosing = 15,     // the top, about to be popped and deleted
    kMenuRevealed = 16,    // the top again after a pop
    kMenuFadeOutEnded = 17,
    kMenuFadeInEnded = 18,
    kMenuCovered = 19,     // another menu is about to be pushed over it
    kMenuFrame = 20,       // once at the end of every menu update
    kMenuItemActivated = 21,
    kMenuReleaseActive = 22,
};

// The mouse as the menu manager saw it this frame.
struct NMenuPointerEvent
{
    float x = 0.0f;  // window pixels
    float y = 0.0f;
    float dx = 0.0f; // since the previous frame
    float dy = 0.0f;
    float dz = 0.0f; // always 0
    bool clicked = false;  // "Click" pressed this frame
    bool dragging = false; // "Click" held, not pressed this frame
    bool released = false; // "Click" released this frame
};
