#pragma once
// Windows of our Win32 layer for tests: the layer's video started, one
// window class registered with the test's window procedure, and the layer
// released after each case.

#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"

#include <SDL.h>
#include <gtest/gtest.h>

class Win32WindowTest : public ::testing::Test
{
protected:
    explicit Win32WindowTest(WNDPROC proc) : mProc(proc) {}

    void SetUp() override
    {
        ASSERT_TRUE(Win32EnsureVideo()) << SDL_GetError();
        WNDCLASSEXA record{};
        record.cbSize = kWndClassExSize;
        record.lpfnWndProc = mProc;
        record.hInstance = GetModuleHandleA(nullptr);
        record.lpszClassName = "Layer Test";
        ASSERT_NE(RegisterClassExA(&record), 0);
    }
    void TearDown() override { Win32ReleaseLayer(); }

    HWND Make(DWORD style, int x, int y, int width, int height, DWORD exStyle = 0)
    {
        return CreateWindowExA(exStyle, "Layer Test", "Layer window", style, x, y, width, height, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }

private:
    WNDPROC mProc;
};
