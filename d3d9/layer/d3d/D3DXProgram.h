#pragma once
// The OpenGL program of one pass of an effect: its two programs compiled and
// linked once, its inputs bound to the attribute locations the device feeds
// each declaration usage from, its active uniforms by name, and each sampler
// of the pass on a texture unit of its own (the pass's sampler order).
// The vertex program gets a postlude that puts Direct3D's conventions into
// effect (see D3D9GL::SetViewport).
// Main thread only, with the device's context current.

#include "d3d9/layer/fxo/FxoFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct D3D9GLEntryPoints;

class D3DXProgram
{
public:
    D3DXProgram() = default;
    ~D3DXProgram();
    D3DXProgram(const D3DXProgram&) = delete;
    D3DXProgram& operator=(const D3DXProgram&) = delete;

    // False with the compiler's or linker's log; the program calls OpenGL
    // through gl from then on.
    bool Build(const D3D9GLEntryPoints& gl, const NFxoPass& pass, std::string& log);
    void Use() const;
    // Gives the postlude of the program in use the pixel-centre shift, unless
    // it holds that shift already (a uniform stays with its program).
    static void SendShift(const float shift[4]);

    // Uploads a value to the uniform of that name, if the program uses one
    // and does not hold that value already: words holds elements of
    // elementWords 32-bit words each (1 for a scalar, 4 for a vector, 16 for
    // a row-major matrix), cut to the uniform's type.
    void Upload(const std::string& name, const uint32_t* words, size_t elementWords, size_t elements,
                bool integers);

private:
    struct Uniform
    {
        std::string mName;
        int32_t mLocation = -1;
        uint32_t mType = 0;
        int32_t mSize = 0;
        std::vector<uint32_t> mHeld; // the value last sent, as sent; empty before
    };

    const D3D9GLEntryPoints* mGL = nullptr; // the device's
    uint32_t mProgram = 0;
    int32_t mShiftLocation = -1;
    mutable float mShiftSent[4] = {};
    mutable bool mShiftKnown = false;
    std::vector<Uniform> mUniforms;
    std::vector<uint32_t> mPacked; // an upload's words, cut to the uniform's shape
};
