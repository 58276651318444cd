#pragma once
// Keys tapped between frames, frame by frame, as both programs' input
// handlers must read them over their device layers (which both read SDL's
// keyboard): every press shows in a frame of its own, in the order the keys
// went down, with the keys held as it went down. And the keyboard passing
// from the console back to the controls: no key pressed for the console acts
// after it closes, however often it was tapped in one frame; a key held
// across the close acts again only when pressed again; the key that closes it
// acts on nothing else. The console closes after the poll of a frame marked
// so, as the frame loop closes it (NInputHandler::DropKeys).

#include "input/NInputHandler.h"
#include "tests/support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

struct KeyHandOverFrame
{
    // Before the frame's poll, in order: "Down" a tap, "+Down" pressed and
    // held, "-Down" let go; "/Shift" or "/Alt" after a key: Shift or Alt is
    // held with it.
    std::vector<std::string> events;
    const char* down; // the keys the poll reads down
    bool close = false;
    const char* pressed = nullptr; // when given: the keys the poll reads pressed
};

struct KeyHandOverCase
{
    const char* name;
    std::vector<KeyHandOverFrame> frames;
};

struct HandOverKey
{
    const char* name;
    SDL_Scancode code;
};

// The keys the cases use, in the order the expectations list them.
inline constexpr HandOverKey kHandOverKeys[] = {
    {"Shift", SDL_SCANCODE_LSHIFT}, {"Down", SDL_SCANCODE_DOWN},     {"S", SDL_SCANCODE_S},
    {"A", SDL_SCANCODE_A},          {"Grave", SDL_SCANCODE_GRAVE},   {"Escape", SDL_SCANCODE_ESCAPE},
    {"Alt", SDL_SCANCODE_LALT},     {"Return", SDL_SCANCODE_RETURN}};

inline SDL_Scancode HandOverCode(const std::string& name)
{
    for (const HandOverKey& key : kHandOverKeys)
    {
        if (name == key.name)
            return key.code;
    }
    ADD_FAILURE() << "no key " << name;
    return SDL_SCANCODE_UNKNOWN;
}

inline void PushHandOverEvent(std::string event)
{
    Uint16 modifiers = KMOD_NONE;
    if (const size_t with = event.find('/'); with != std::string::npos)
    {
        modifiers = event.substr(with) == "/Alt" ? KMOD_LALT : KMOD_LSHIFT;
        event.erase(with);
    }
    const char first = event[0];
    if (first == '+' || first == '-')
    {
        PushKeyboardKey(first == '+' ? SDL_KEYDOWN : SDL_KEYUP, HandOverCode(event.substr(1)), modifiers);
        return;
    }
    PushKeyboardKey(SDL_KEYDOWN, HandOverCode(event), modifiers);
    PushKeyboardKey(SDL_KEYUP, HandOverCode(event), modifiers);
}

inline const std::vector<KeyHandOverCase>& KeyHandOverCases()
{
    static const std::vector<KeyHandOverCase> cases = {
        // Taps faster than the frames come, as while a frame waits on the
        // window manager to switch to fullscreen.
        {"Alt+Enter three times, then Return, in one frame",
         {{{"+Alt/Alt", "Return/Alt", "-Alt", "+Alt/Alt", "Return/Alt", "-Alt", "+Alt/Alt", "Return/Alt", "-Alt",
            "Return"},
           "Alt Return"},
          {{}, ""}, {{}, "Alt Return"}, {{}, ""}, {{}, "Alt Return"}, {{}, ""}, {{}, "Return"}, {{}, ""}}},
        {"Down, Down and Return in one frame",
         {{{"Down", "Down", "Return"}, "Down"}, {{}, ""}, {{}, "Down"}, {{}, "Return"}, {{}, ""}}},
        // Each tap shows in turn, the closing key's last.
        {"taps typed many times in one frame, the closing key in the next",
         {{{"Down", "Down", "Down", "Down", "Down", "S", "S", "A", "A", "A"}, "Down"},
          {{"Grave"}, ""},
          {{}, "Down"}, {{}, ""}, {{}, "Down"}, {{}, ""}, {{}, "Down"}, {{}, ""}, {{}, "Down"},
          {{}, "S"}, {{}, ""}, {{}, "S"},
          {{}, "A"}, {{}, ""}, {{}, "A"}, {{}, ""}, {{}, "A"},
          {{}, "Grave", true},
          {{}, ""}, {{}, ""}}},
        {"taps and the closing key all in one frame",
         {{{"Down", "Down", "Down", "Down", "Down", "Grave"}, "Down"},
          {{}, ""}, {{}, "Down"}, {{}, ""}, {{}, "Down"}, {{}, ""}, {{}, "Down"}, {{}, ""}, {{}, "Down"},
          {{}, "Grave", true},
          {{}, ""}, {{}, ""}}},
        {"a key held across the close",
         {{{"+Down"}, "Down"},
          {{"Grave"}, "Down Grave", true},
          {{}, ""},
          {{"-Down"}, ""},
          {{"+Down"}, "Down"},
          {{"-Down"}, ""}}},
        {"a key held across the close, let go and pressed again within a frame",
         {{{"+Down"}, "Down"}, {{"Grave"}, "Down Grave", true}, {{"-Down", "+Down"}, ""}, {{}, "Down"}, {{"-Down"}, ""}}},
        {"the closing key held",
         {{{"+Grave"}, "Grave", true}, {{}, ""}, {{"-Grave"}, ""}, {{"Grave"}, "Grave"}, {{}, ""}}},
        {"the closing key tapped twice", {{{"Grave", "Grave"}, "Grave", true}, {{}, ""}, {{}, ""}, {{}, ""}}},
        // A player opening the console again at once: the tap read in the
        // frame after the close is a press of its own.
        {"the closing key tapped again before the next frame",
         {{{"Grave"}, "Grave", true, "Grave"}, {{"Grave"}, "Grave", false, "Grave"}, {{}, "", false, ""}}},
        {"Escape closing with Shift held across, Shift then held with a key",
         {{{"+Shift"}, "Shift"},
          {{"Escape/Shift"}, "Shift Escape", true},
          {{"A/Shift"}, "A"},
          {{"-Shift"}, ""},
          {{"Shift"}, "Shift"}}},
        // Nothing closes: taps of one frame still press as often as kept.
        {"a key tapped twice in one frame, no close", {{{"Down", "Down"}, "Down"}, {{}, ""}, {{}, "Down"}, {{}, ""}}},
    };
    return cases;
}

// Runs every case through handler, each frame one poll of delta; between
// cases every key is let go and read up.
inline void RunKeyHandOverCases(NInputHandler& handler, float delta)
{
    for (const KeyHandOverCase& test : KeyHandOverCases())
    {
        for (size_t i = 0; i < test.frames.size(); ++i)
        {
            const KeyHandOverFrame& frame = test.frames[i];
            for (const std::string& event : frame.events)
                ASSERT_NO_FATAL_FAILURE(PushHandOverEvent(event));
            handler.Frame(delta);
            std::string down;
            for (const HandOverKey& key : kHandOverKeys)
            {
                if (handler.IsKeyDown(handler.KeyCodeOf(key.code)))
                    down += std::string(down.empty() ? "" : " ") + key.name;
            }
            EXPECT_EQ(down, frame.down) << test.name << ", frame " << i + 1;
            if (frame.pressed)
            {
                std::string pressed;
                for (const HandOverKey& key : kHandOverKeys)
                {
                    if (handler.IsKeyPressed(handler.KeyCodeOf(key.code)))
                        pressed += std::string(pressed.empty() ? "" : " ") + key.name;
                }
                EXPECT_EQ(pressed, frame.pressed) << test.name << ", frame " << i + 1;
            }
            if (frame.close)
                handler.DropKeys();
        }
        const Uint8* state = SDL_GetKeyboardState(nullptr);
        for (const HandOverKey& key : kHandOverKeys)
        {
            if (state[key.code])
            {
                ASSERT_NO_FATAL_FAILURE(PushKeyboardKey(SDL_KEYUP, key.code));
            }
        }
        // Every change kept shows.
        for (int read = 0; read < 32; ++read)
            handler.Frame(delta);
    }
}
