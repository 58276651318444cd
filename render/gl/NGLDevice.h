#pragma once
// The OpenGL device layer of the Marrowby_TOSK program: the context on the
// game's SDL window in the compatibility profile, the entry points beyond
// OpenGL 1.1 through GLEW, and every OpenGL call the renderer makes. Vertex
// attributes are fed one buffer per stream to the locations the technique
// pass found for its attributes; textures, render-target framebuffers and
// programs are made and deleted here with their records. No OpenGL error
// state is examined. Every OpenGL call goes through the device's table of
// entry points (NGLEntryPoints.h).
//
// The device remembers what it last set on the context: capabilities, write
// masks and the other fixed-function states, viewport and scissor box,
// framebuffer, buffer and renderbuffer bindings, the program, the active
// texture unit and each unit's texture, attribute arrays and their pointers,
// each texture's sampler parameters, each uniform's value. A call that would
// set one of them to the value it holds is not sent, and nothing is read back
// in a frame. So nothing may change the context's state behind the device's
// back; whoever does (a test reading a texture's parameters) says so
// (ForgetState). What it has not set since the context was made, reset or
// forgotten is unknown and is sent. Main thread only, with the context
// current.

#include "platform/sdl/PlatformSdlVideo.h"
#include "render/NRenderBackend.h"

#include <array>
#include <cstdint>
#include <memory>

struct NGLEntryPoints;

class NGLDevice : public NRenderBackend
{
public:
    NGLDevice();
    ~NGLDevice() override;

    NGLDevice* AsGLDevice() override { return this; }
    // The OpenGL functions the device calls, filled when the context is made;
    // a tool may put its own functions in the entries, passing each call on.
    NGLEntryPoints& GetEntryPoints() { return *mGL; }

    bool CreateContext(NWindow* window, bool& arbFramebuffer, bool& extFramebuffer) override;
    int32_t GetLargestTargetSide() const override { return mLargestTargetSide; }
    void DestroyContext() override;
    void MakeCurrent(NWindow* window) override;
    void TakeUpWindowAnew(NWindow* window) override;
    void Present(NWindow* window) override;
    void SetSwapInterval(int interval) override;
    // Forgets what it set, then sets the default state anew.
    void SetDefaultState(int32_t width, int32_t height) override;

    void BindFramebuffer(const NGLResource* framebuffer) override;
    void SetViewport(int32_t left, int32_t bottom, int32_t width, int32_t height) override;
    void SetDepthRange(float nearZ, float farZ) override;
    // Writes through all colour channels and depth, then puts the masks back.
    void Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth) override;
    void UseProgram(uint32_t program) override;
    void BindVertexStreams(const NVertexBuffer& buffer, const NGLPass& pass) override;
    // Only the usages the pass has an attribute location for.
    bool ReadsVertexUsage(const NGLPass& pass, uint32_t usage) const override;
    void BindIndexBuffer(const NGLBuffer* buffer) override;
    void DrawIndexed(bool lines, uint32_t count) override;
    void DrawPoints(uint32_t count) override;

    NGLBuffer* CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic, uint32_t usage) override;
    // A write-only mapping orphans the buffer's old storage, so it never
    // waits for draws that still read it.
    void* MapBuffer(NGLBuffer* buffer, bool writeOnly) override;
    // Maps only the bytes asked for (at most the buffer's size).
    void* MapBufferForWrite(NGLBuffer* buffer, size_t bytes) override;
    void UnmapBuffer(NGLBuffer* buffer, size_t writtenBytes) override;
    void DeleteBuffer(NGLBuffer* buffer) override;

    int32_t GetInternalFormat(int32_t code, bool highPerfMode) const override;
    NGLTexture* CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                              const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed) override;
    void UploadTextureData(NGLTexture* texture) override;
    void ReadTexture(const NGLTexture* texture, uint8_t* out) override;
    void DeleteTexture(NGLTexture* texture) override;
    void BindTextureUnit(const NGLUniform& sampler, const NGLTexture* texture) override;
    void GenerateMipmaps() override;

    void CreateRenderTargetObjects(int32_t width, int32_t height, NGLTexture* colour, NGLResource*& framebuffer,
                                   NGLResource*& depthBuffer) override;
    void DeleteRenderTargetObjects(NGLResource* framebuffer, NGLResource* depthBuffer) override;

    void BuildProgram(const char* vertexText, size_t vertexLength, const char* fragmentText, size_t fragmentLength,
                      NProgramBuild& out) override;
    void DeleteProgram(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader) override;
    void ListActiveUniforms(uint32_t program, NArray<NActiveUniform>& out) override;
    int32_t GetUniformLocation(uint32_t program, const char* name) override;
    int32_t GetAttributeLocation(uint32_t program, const char* name) override;
    void SetUniformInts(const NGLUniform& uniform, const int32_t* values, int32_t count) override;
    void SetUniformFloats(const NGLUniform& uniform, const float* values, int32_t count) override;
    void SetUniformVector(const NGLUniform& uniform, const float xyzw[4]) override;
    void SetUniformVectors(const NGLUniform& uniform, const float* values, int32_t count) override;
    void SetUniformMatrix(const NGLUniform& uniform, const float values[16]) override;
    void SetUniformMatrices(const NGLUniform& uniform, const float* values, int32_t count) override;

    // ---- States of technique passes (GLRenderStates.h) ----
    // capability: an OpenGL capability (GL_BLEND, GL_DEPTH_TEST...).
    void SetCapability(uint32_t capability, bool on);
    void SetDepthMask(bool write);
    void SetColorMask(bool red, bool green, bool blue, bool alpha);
    void SetDepthFunc(uint32_t function);
    void SetBlendFunc(uint32_t source, uint32_t destination);
    void SetAlphaFunc(uint32_t function, float reference);
    void SetPolygonMode(uint32_t mode); // front and back faces
    void SetFrontFace(uint32_t mode);
    void SetPolygonOffset(float factor, float units);
    // A parameter of the 2-D texture bound to the unit of the last texture
    // binding (the working unit).
    void SetTextureParameter(uint32_t parameter, int32_t value);
    void SetTextureBorderColour(const float rgba[4]);

    // The context's state was changed other than through the device: every
    // state's next call is sent.
    void ForgetState();

private:
    // A remembered value; unknown until set.
    template <class T>
    struct Cached
    {
        // True when value differs from the one held (or none is known);
        // value is held from now on.
        bool Change(const T& value)
        {
            if (mKnown && mValue == value)
                return false;
            mValue = value;
            mKnown = true;
            return true;
        }
        T mValue{};
        bool mKnown = false;
    };

    // What a vertex attribute is fed from.
    struct AttributePointer
    {
        uint32_t mBuffer = 0;
        int32_t mComponents = 0;
        uint32_t mType = 0;
        bool mNormalized = false;
        bool operator==(const AttributePointer&) const = default;
    };

    static constexpr int kCapabilityCount = 8;
    static constexpr uint32_t kUnits = 32;
    static constexpr int32_t kAttributes = 16;

    struct State
    {
        std::array<Cached<bool>, kCapabilityCount> mCapabilities;
        Cached<bool> mDepthMask;
        Cached<std::array<bool, 4>> mColorMask;
        Cached<uint32_t> mDepthFunc;
        Cached<std::array<uint32_t, 2>> mBlendFunc;
        Cached<std::array<float, 2>> mAlphaFunc; // function as a float holds every enum exactly
        Cached<uint32_t> mPolygonMode;
        Cached<uint32_t> mFrontFace;
        Cached<uint32_t> mCullFace;
        Cached<std::array<float, 2>> mPolygonOffset;
        Cached<std::array<int32_t, 4>> mViewport;
        Cached<std::array<int32_t, 4>> mScissor;
        Cached<std::array<float, 2>> mDepthRange;
        Cached<std::array<float, 4>> mClearColor;
        Cached<float> mClearDepth;
        Cached<int32_t> mClearStencil;
        Cached<int32_t> mUnpackAlignment;
        Cached<int32_t> mPackAlignment;
        Cached<uint32_t> mMipmapHint;
        Cached<uint32_t> mDrawFramebuffer;
        Cached<uint32_t> mRenderbuffer;
        Cached<uint32_t> mProgram;
        Cached<uint32_t> mArrayBuffer;
        Cached<uint32_t> mElementBuffer;
        Cached<uint32_t> mActiveUnit; // 0 for GL_TEXTURE0
        // The unit the texture calls work on; selected on the context only
        // by a call that acts on it, so no selection goes unused.
        uint32_t mUnit = 0;
        std::array<Cached<uint32_t>, kUnits> mUnitTextures;
        // The record whose texture a unit holds, for its parameters; null
        // when it is not known.
        std::array<const NGLTexture*, kUnits> mUnitRecords{};
        std::array<Cached<bool>, kAttributes> mAttributeEnabled;
        std::array<Cached<AttributePointer>, kAttributes> mAttributePointers;
    };

    // The record of the texture the working unit holds; null when not known.
    const NGLTexture* ActiveUnitRecord() const;
    void SetBuffer(uint32_t target, uint32_t buffer);
    // The unit the following texture calls work on.
    void SetActiveUnit(uint32_t unit);
    // Notes window as the one the context draws into and presents.
    void TakeUpWindow(SDL_Window* window);
    // Whether the window still takes what is drawn into its back buffer:
    // another program may have destroyed it (xdotool windowclose), and one
    // known gone is cleared, drawn into and presented no more. Where its end
    // is not yet told, the driver's look at its size answers a pixel
    // (XGetGeometry in the SDL layer).
    bool WindowTakesDrawing();
    // Whether clears and draws go to the window's back buffer (no render
    // target's framebuffer is known to be bound).
    bool DrawsIntoWindow() const;
    // Makes the working unit the context's active one, before a call that
    // acts on the active unit.
    void SelectUnit();
    // Binds texture (name 0: none) to the working unit.
    void SetUnitTexture(const NGLTexture* texture);
    void SetAttributeEnabled(int32_t location, bool enabled);
    // True when the upload changes what the uniform holds; remembers it.
    bool ChangesUniform(const NGLUniform& uniform, uint32_t kind, const void* values, uint32_t words);

    void* mContext = nullptr; // SDL_GLContext
    SDL_Window* mWindow = nullptr; // the window the context draws into
    int32_t mLargestTargetSide = 0; // pixels, read when the context is made
    std::unique_ptr<NGLEntryPoints> mGL;
    State mState;
    // Starts at 1 and grows with every ForgetState: values that uniform and
    // texture records remember count only under the generation they were
    // set in.
    uint32_t mGeneration = 1;
};
