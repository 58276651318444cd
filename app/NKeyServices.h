#pragma once
// The keyboard's keys by scancode, for the engine keys and the console. Main
// thread only.

struct NKeyRepeatState;

class NKeyServices
{
public:
    virtual bool Pressed(int scancode) = 0; // down now, up in the previous snapshot
    virtual bool Held(int scancode) = 0;
    // How many times the key went down with an Alt key held since the
    // previous snapshot: each of many taps in one frame counts.
    virtual int PressesWithAlt(int scancode) = 0;
    // The input handler's shared key repeat; null leaves the console its own.
    virtual NKeyRepeatState* RepeatState() = 0;
    // The characters the keys typed this frame, up to limit, in a build whose
    // window system delivers no typed text; 0 in the others. A Return types
    // a line end ('\r') where it was pressed; the console's keys
    // (IsConsoleKey) type nothing.
    virtual int TypeFromKeys(char* out, int limit) = 0;
    // Whether the key opens or closes the console: bound to the console's
    // control, or to Pause, which closes the open console.
    virtual bool IsConsoleKey(int scancode) = 0;
    // The console closed: what the devices still hold of the keys pressed
    // for it is dropped, and keys down now act again only when pressed again.
    virtual void DropKeys() = 0;

protected:
    ~NKeyServices() = default;
};
