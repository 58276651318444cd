#pragma once
// A window that is never shown, for the renderer started on a stand-in device.

#include "app/NWindow.h"

class NullWindow : public NWindow
{
public:
    void Show() override {}
    void Hide() override {}
    void Raise() override {}
    void SetSize(int, int) override {}
    void GetSize(int& width, int& height) const override { width = height = 0; }
    void SetPosition(int, int) override {}
    void GetPosition(int& x, int& y) const override { x = y = 0; }
    int GetDisplayIndex() const override { return 0; }
    bool SetFullscreenDesktop(bool) override { return true; }
    void SetGrab(bool) override {}
    void* GetNativeHandle() const override { return nullptr; }
};
