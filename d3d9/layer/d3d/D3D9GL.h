#pragma once
// The OpenGL side of a drawing device: a context on the SDL window behind the
// device's window, and the OpenGL form of each thing the device holds.
// The programs it draws with are written for OpenGL's clip space (depth -1 to
// 1, kept as it is). Direct3D's conventions are kept at the calls:
// - pixel centres lie on integer coordinates: each effect program's postlude
//   moves its positions by half a pixel of the viewport;
// - a render target holds its top row first, so that texture coordinate v = 0
//   samples its top: the postlude turns what is drawn into one upside down;
//   the back buffer is shown the right way up;
// - the back buffer is the default framebuffer; a render target is a
//   framebuffer object over its texture;
// - viewports are given from the top, and surfaces read back top row first;
// - a culled winding is the one seen on the screen;
// - D3DCOLOR words (blue, green, red, alpha in memory) feed colours.
// It remembers what it last set on the context (capabilities, write masks and
// the other render states, viewport, scissor box and depth range, clear
// values, framebuffer and buffer bindings and depth attachments, attribute
// arrays and their pointers, texture units, each texture's sampler
// parameters) and sends no call that would set one of them to the value it
// holds; nothing else may change the context's state. Main thread only, with
// the context current.

#include "d3d9/layer/d3d/D3D9GLEntryPoints.h"
#include "d3d9/layer/d3d/D3D9Internal.h"
#include "platform/sdl/PlatformSdlVideo.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class D3D9GL
{
public:
    // A context on window; null when none can be made (the reason is logged).
    static std::unique_ptr<D3D9GL> Create(HWND window);
    ~D3D9GL();
    D3D9GL(const D3D9GL&) = delete;
    D3D9GL& operator=(const D3D9GL&) = delete;

    void MakeCurrent();
    // The context current on another window of the same pixel format.
    void MakeCurrent(HWND window);
    // The context takes its window up as a new one, so that the default
    // framebuffer has the window's size (PlatformSdlTakeUpWindowAnew).
    void TakeUpWindowAnew();
    // Shows the default framebuffer; interval as in the presentation
    // parameters.
    void Present(UINT interval);
    // The default framebuffer's height in pixels.
    int32_t GetDrawableHeight() const;
    // The OpenGL functions the device and its programs call.
    D3D9GLEntryPoints& GetEntryPoints() { return mGL; }

    // ---- Textures and surfaces ----
    // A cube map has six square faces of width.
    uint32_t CreateTexture(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t levels, bool cube = false);
    // face: a cube map's face (D3DCUBEMAP_FACES), -1 for a 2-D texture.
    void UploadLevel(uint32_t texture, uint32_t level, const D3D9Image& image, int face = -1);
    void DeleteTexture(uint32_t texture);
    uint32_t CreateDepthStencil(uint32_t width, uint32_t height);
    void DeleteRenderbuffer(uint32_t renderbuffer);
    uint32_t CreateFramebuffer(uint32_t texture);
    void DeleteFramebuffer(uint32_t framebuffer);
    // Draws into framebuffer (0: the back buffer) with the depth-stencil
    // renderbuffer (0: the back buffer's own, or none for a target).
    void BindTarget(uint32_t framebuffer, uint32_t depthStencil);
    // Pixels of framebuffer's colour into image (its format and size), top
    // row first.
    void ReadPixels(uint32_t framebuffer, D3D9Image& image);

    // ---- Buffers ----
    uint32_t CreateBuffer(bool indices, size_t bytes);
    void UploadBuffer(uint32_t buffer, bool indices, size_t offset, size_t bytes, const void* data);
    void DeleteBuffer(uint32_t buffer, bool indices);

    // ---- State and drawing ----
    // viewport from the top of the bound target, whose height is given; the
    // programs' pixel-centre shift follows its size.
    void SetViewport(const D3DVIEWPORT9& viewport, uint32_t targetHeight);
    void Clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
    // Puts the render states (indexed by D3DRENDERSTATETYPE) into effect;
    // only those that changed since the last draw reach OpenGL.
    void ApplyRenderStates(const DWORD* states);
    // Feeds each element of declaration from its stream's buffer, first
    // vertex baseVertex, to the attribute location of its usage (the
    // locations the effect programs bind their inputs to).
    void BindStreams(const D3D9VertexDeclaration& declaration, const D3D9Stream* streams, int baseVertex);
    void BindTexture(uint32_t stage, uint32_t texture, bool cube);
    // A stage's sampler states (indexed by D3DSAMPLERSTATETYPE) on the
    // texture bound to it; OpenGL keeps them with the texture, so only those
    // that differ from the texture's last ones are sent.
    void ApplySamplerStates(uint32_t stage, uint32_t texture, const DWORD* states, bool hasMips, bool cube);
    void GenerateMipmaps(uint32_t texture);
    void DrawArrays(D3DPRIMITIVETYPE type, uint32_t first, uint32_t count);
    // count 16-bit indices of indexBuffer from firstIndex.
    void DrawIndexed(D3DPRIMITIVETYPE type, uint32_t indexBuffer, uint32_t firstIndex, uint32_t count);
    // The attribute location a vertex element of usage and usage index feeds;
    // the effects' programs bind their inputs to it. -1: none.
    static int32_t AttributeLocation(BYTE usage, BYTE usageIndex);
    // Event queries.
    void* InsertFence();
    bool IsFenceDone(void* fence, bool flush);
    void DeleteFence(void* fence);

private:
    static constexpr uint32_t kStages = 16;
    static constexpr uint32_t kAttributes = 16;
    static constexpr uint32_t kUnknown = ~0u; // a name no object has

    // Where an attribute array reads from.
    struct AttributePointer
    {
        uint32_t mBuffer = kUnknown;
        GLint mSize = 0;
        GLenum mType = 0;
        GLboolean mNormalised = GL_FALSE;
        GLsizei mStride = 0;
        uintptr_t mOffset = 0;

        bool operator==(const AttributePointer&) const = default;
    };

    // The sampler parameters a texture holds.
    struct Sampler
    {
        bool mKnown = false;
        int32_t mWrapS = 0;
        int32_t mWrapT = 0;
        DWORD mBorder = 0;
        int32_t mMagFilter = 0;
        int32_t mMinFilter = 0;

        bool operator==(const Sampler&) const = default;
    };

    D3D9GL() = default;
    // The context's fixed state: what no Direct3D state changes.
    void SetFixedState();
    void SetCap(GLenum cap, bool on);
    void SetColourMask(DWORD channels); // D3DCOLORWRITEENABLE bits
    void SetDepthMask(bool write);
    void BindBuffer(GLenum target, uint32_t buffer);
    // Draws into and reads from framebuffer.
    void BindFramebuffer(uint32_t framebuffer);
    // The depth-stencil renderbuffer attached to framebuffer, kUnknown when
    // not known.
    uint32_t& DepthAttachedTo(uint32_t framebuffer);
    // Whether the window still takes what is drawn into the back buffer:
    // another program may have destroyed it, and one known gone is drawn into
    // and presented no more. Where its end is not yet told, the driver's look
    // at its size answers a pixel (XGetGeometry in the SDL layer).
    bool WindowTakesDrawing();
    // The texture unit of stage made the active one.
    void SelectUnit(uint32_t stage);
    // Binds texture on the active unit, as the cache of bindings knows.
    void BindOnActiveUnit(uint32_t texture, bool cube);
    // The sampler parameters texture was last given.
    Sampler& SamplerOf(uint32_t texture);

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;  // SDL_GLContext
    D3D9GLEntryPoints mGL;
    int32_t mViewport[4] = {}; // in OpenGL's window coordinates, the scissor box's too
    bool mViewportKnown = false;
    float mDepthRange[2] = {0.0f, 1.0f};
    // Added to clip x and y (times w), then the factor on y.
    float mPixelShift[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    bool mIntoTarget = false; // a render target is bound, not the back buffer
    uint32_t mEnabledAttributes = 0; // bits of the attribute locations fed
    AttributePointer mPointers[kAttributes];
    // What the rest of the context holds; a new context's values at first.
    uint32_t mArrayBuffer = 0;
    uint32_t mElementBuffer = 0;
    uint32_t mDrawFramebuffer = 0;
    uint32_t mReadFramebuffer = 0;
    std::vector<uint32_t> mDepthAttached; // by framebuffer name
    std::vector<std::pair<GLenum, bool>> mCaps; // the capabilities set so far, on or off
    GLenum mFrontFace = GL_CCW;
    float mDepthBias = 0.0f; // D3DRS_DEPTHBIAS as the polygon offset's units hold it
    DWORD mColourMask = 0xF;
    bool mDepthMask = true;
    GLuint mStencilMask = ~0u;
    D3DCOLOR mClearColour = 0;
    float mClearDepth = 1.0f;
    DWORD mClearStencil = 0;
    // The render states last put into effect (the write masks apart: a clear
    // changes them behind the states).
    DWORD mApplied[256] = {}; // as the device keeps them
    bool mAppliedKnown = false;
    uint32_t mActiveUnit = 0;
    uint32_t mBound2D[kStages] = {};
    uint32_t mBoundCube[kStages] = {};
    std::vector<Sampler> mSamplers; // by texture name
    UINT mInterval = ~0u;
};
