#pragma once
// What our Direct3D 9 layer offers beyond Direct3D itself: where its own
// messages go, the OpenGL context a device draws with and the table of
// OpenGL functions it calls through, and, for tests, a recorder that takes
// every device call as one line of text (and, unless it asks for OpenGL,
// stands in for the drawing, so no display is needed), the adapter a
// recorder describes (capabilities and display modes), and a device loss
// forced on a running device, so the reset path runs anywhere.
// Main thread only.

#include "d3d9/layer/d3d/D3D9.h"

#include <string>
#include <vector>

struct D3D9GLEntryPoints;

class D3D9Recorder
{
public:
    // A capable adapter: hardware vertex processing, shader model 3, both
    // presentation intervals, textures of any size, render-target mip maps.
    D3D9Recorder();

    // The calls made so far, oldest first, in the form
    // "SetRenderState(22, 2)": the method and its arguments, numbers in
    // decimal, pointers as their object's name ("texture#3", "null").
    std::vector<std::string> mCalls;
    // The adapter's capabilities and the modes of its X8R8G8B8 format.
    D3DCAPS9 mCaps{};
    std::vector<D3DDISPLAYMODE> mModes;
    // The result CreateDevice gives (D3D_OK: a device).
    HRESULT mCreateDeviceResult = D3D_OK;
    // Devices draw through OpenGL on their window as well.
    bool mDrawWithOpenGL = false;

    // The calls whose text starts with prefix, in order.
    std::vector<std::string> Find(const std::string& prefix) const;
    // How many calls start with prefix.
    size_t Count(const std::string& prefix) const;
    void Clear() { mCalls.clear(); }
};

// While a recorder is installed, Direct3DCreate9 makes interface objects that
// describe its adapter and devices that record into it; null ends that.
// Objects made before keep the recorder they were made with.
void D3D9InstallRecorder(D3D9Recorder* recorder);

// The device is lost from now on: presents and event queries report
// D3DERR_DEVICELOST, and TestCooperativeLevel reports D3DERR_DEVICELOST for
// the next lostChecks calls and D3DERR_DEVICENOTRESET after them, until a
// reset succeeds.
void D3D9SimulateDeviceLoss(IDirect3DDevice9* device, int lostChecks);

// The resources a device holds alive, by pool (D3DPOOL_DEFAULT: what a reset
// refuses to run over).
int D3D9CountLiveResources(IDirect3DDevice9* device, D3DPOOL pool);

// Where the layer's messages go (a device window with no drawing surface, no
// OpenGL context); null drops them.
void D3D9SetMessageSink(void (*sink)(const char* line));

// Whether the device draws through OpenGL (a recorder's devices may not).
bool D3D9DrawsWithOpenGL(IDirect3DDevice9* device);
// Makes the device's OpenGL context current on window; nothing for a device
// that does not draw.
void D3D9MakeCurrent(IDirect3DDevice9* device, HWND window);
// The device's OpenGL context takes its window up anew, so that the back
// buffer has the window's size (PlatformSdlTakeUpWindowAnew); nothing for a
// device that does not draw.
void D3D9TakeUpWindowAnew(IDirect3DDevice9* device);
// The OpenGL functions the device calls (D3D9GLEntryPoints.h), for a tool
// that stands between the device and OpenGL; null for a device that does not
// draw.
D3D9GLEntryPoints* D3D9GetGLEntryPoints(IDirect3DDevice9* device);
