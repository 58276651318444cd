#pragma once
// The device the renderer draws through: every call the renderer makes of
// the graphics API goes through this interface. The OpenGL program installs
// render/gl/NGLDevice; tests install a recorder, so the renderer's frame
// logic, viewports, sorting and file readers run without a context.
//
// The device makes and deletes the device-object records (NGLResource.h)
// and fills the records of vertex buffers it is given. Main thread only,
// with the context current from CreateContext to DestroyContext.

#include "core/NHashedString.h"
#include "render/TextureFormat.h"

#include <cstddef>
#include <cstdint>

class NEffect;
class NGLBuffer;
class NGLDevice;
class NGLPass;
class NGLResource;
class NGLTexture;
class NGLUniform;
class NRenderSettingsSource;
class NString;
class NWindow;
struct NTechniqueBinding;
struct NVertexBuffer;
template <typename T>
class NArray;

// What a device that reads texture files itself made of one.
struct NFileTextureInfo
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mMipLevels = 0;
    bool mCubeMap = false;
};

// A program's active uniform as the device reports it.
struct NActiveUniform
{
    char mName[64] = {};
    int32_t mLocation = -1;
    uint32_t mIndex = 0;
    int32_t mArraySize = 0;
    uint32_t mGLType = 0;
};

// What compiling and linking one pass's program gave.
struct NProgramBuild
{
    uint32_t mProgram = 0;
    uint32_t mVertexShader = 0;
    uint32_t mFragmentShader = 0;
    bool mVertexCompiled = false;
    bool mFragmentCompiled = false;
    bool mLinked = false;
    char mLog[1024] = {}; // the first failure's log
};

class NRenderBackend
{
public:
    virtual ~NRenderBackend() = default;

    // The device as the OpenGL device, or null for any other: what applies a
    // technique pass's OpenGL render and sampler states (render/gl/) needs it.
    virtual NGLDevice* AsGLDevice() { return nullptr; }

    // ---- Context ----
    // Makes a context on window current and loads the entry points; false
    // when none can be made. Reports the framebuffer-object extensions.
    virtual bool CreateContext(NWindow* window, bool& arbFramebuffer, bool& extFramebuffer) = 0;
    virtual void DestroyContext() = 0;
    virtual void MakeCurrent(NWindow* window) = 0;
    // The context, current on window, takes it up as a new one: the window's
    // back buffer takes the window's size (NRenderDevice::TakeUpResizedWindow).
    virtual void TakeUpWindowAnew(NWindow* /*window*/) {}
    // Around the drawing of a frame, for a device that draws inside scenes.
    virtual void BeginScene() {}
    virtual void EndScene() {}
    virtual void Present(NWindow* window) = 0;
    // The frame drawn last is not presented (NRenderDevice::WithholdFrame).
    virtual void WithholdFrame() {}
    virtual void SetSwapInterval(int interval) = 0;
    // The application's video settings, for a device that reads them when
    // it is made or reset; set before CreateContext.
    virtual void SetRenderSettingsSource(const NRenderSettingsSource* /*source*/) {}
    // Culling, depth, scissor test, tightly packed pixel rows, and viewport
    // and scissor box on the whole width x height back buffer.
    virtual void SetDefaultState(int32_t width, int32_t height) = 0;

    // ---- Loss and reset (a device that can lose its surfaces) ----
    // The last present found the device lost.
    virtual bool IsLost() const { return false; }
    // Brings the device back at a new size once the renderer has released
    // what it holds on it; false while the device stays lost (the renderer
    // then takes its lost path before the outcome is told). A device whose
    // effects hold device objects tells the shader manager of the loss and
    // of the reset at its own steps.
    virtual bool ResetDevice(NWindow* /*window*/, int32_t /*width*/, int32_t /*height*/) { return true; }
    // The renderer's reset around ResetDevice, step by step, for a device
    // that logs the steps or keeps surfaces of its own: its start; the
    // release of the device's own surfaces (after the device-resource
    // listeners', before the render targets'); the outcome, lost or
    // recovered (a recovered device takes its default render state); the
    // re-creation of the render targets, after which a recovered device
    // makes its own surfaces again; its end.
    enum class ResetStep
    {
        kBegin,
        kReleaseSurfaces,
        kLost,
        kRecovered,
        kReinitTargets,
        kRemakeSurfaces,
        kEnd,
    };
    virtual void RunResetStep(ResetStep /*step*/, int32_t /*width*/, int32_t /*height*/) {}
    // The names of what the adapter lacks but the device started without.
    virtual void GetInitWarnings(NArray<NString>& /*keys*/) const {}
    // The longest side of a render target the device can make; 0 before its
    // context is made.
    virtual int32_t GetLargestTargetSide() const { return 0; }

    // ---- Drawing ----
    // Whether the device draws as Direct3D 9 does: pixel centres on integer
    // coordinates, render targets that hold their top row first, packed
    // colours as D3DCOLOR words. Full-screen triangles, glyph quads,
    // screen-pixel cameras and the palette follow it.
    virtual bool UsesDirect3DConventions() const { return false; }
    virtual void BindFramebuffer(const NGLResource* framebuffer) = 0; // null: the back buffer
    // Viewport and scissor box, in pixels from the bottom-left.
    virtual void SetViewport(int32_t left, int32_t bottom, int32_t width, int32_t height) = 0;
    virtual void SetDepthRange(float nearZ, float farZ) = 0;
    // rgba: red, green, blue, alpha bytes. The write masks are kept.
    virtual void Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth) = 0;
    virtual void UseProgram(uint32_t /*program*/) {}
    // Feeds each stream whose usage the pass names to that attribute; every
    // other attribute location is disabled.
    virtual void BindVertexStreams(const NVertexBuffer& buffer, const NGLPass& pass) = 0;
    // Whether drawing with pass (its attributes looked up) reads the streams
    // of usage. A device that feeds every stream to every pass reads them all.
    virtual bool ReadsVertexUsage(const NGLPass& /*pass*/, uint32_t /*usage*/) const { return true; }
    virtual void BindIndexBuffer(const NGLBuffer* buffer) = 0;
    // count 16-bit indices from the bound index buffer, as triangles or lines.
    virtual void DrawIndexed(bool lines, uint32_t count) = 0;
    virtual void DrawPoints(uint32_t count) = 0;

    // ---- Buffers ----
    // A buffer of bytes, filled from data through a mapping. usage: the
    // usage number of the vertex element it holds (VertexUsage.h), the none
    // usage for indices.
    virtual NGLBuffer* CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic, uint32_t usage) = 0;
    // The buffer's bytes until UnmapBuffer. writeOnly: the caller reads
    // nothing and writes all it draws, so what the buffer held may go.
    virtual void* MapBuffer(NGLBuffer* buffer, bool writeOnly) = 0;
    // The buffer's first bytes for writing until UnmapBuffer: the caller
    // writes all of them and draws nothing beyond, so what the buffer held
    // may go. A device that maps no part of a buffer alone gives it whole.
    virtual void* MapBufferForWrite(NGLBuffer* buffer, size_t /*bytes*/) { return MapBuffer(buffer, true); }
    // writtenBytes: how many bytes from the start the caller wrote (of a
    // write-only mapping; the rest is not drawn).
    virtual void UnmapBuffer(NGLBuffer* buffer, size_t writtenBytes) = 0;
    virtual void DeleteBuffer(NGLBuffer* buffer) = 0; // and its record

    // ---- Textures ----
    // The device's format for a format code; -1 for a code it has none for.
    virtual int32_t GetInternalFormat(int32_t code, bool highPerfMode) const = 0;
    // A 2-D texture of the levels given (levels 0: one level, default level
    // range), each uploaded from its bytes or left empty; unitBytes is 3 or 4
    // for uncompressed levels.
    virtual NGLTexture* CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                                      const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed) = 0;
    // A device with a DDS reader of its own makes the texture from the file's
    // bytes: true when it read them (texture null when it refused them, with
    // a logged line); false leaves the file to the renderer's reader.
    virtual bool CreateTextureFromDDS(const uint8_t* /*bytes*/, size_t /*size*/, const char* /*name*/,
                                      NGLTexture*& /*texture*/, NFileTextureInfo& /*info*/)
    {
        return false;
    }
    // Level 0 from the record's pending pixels, which are then freed.
    virtual void UploadTextureData(NGLTexture* texture) = 0;
    // Level 0 as red, green, blue, alpha bytes (width x height x 4).
    virtual void ReadTexture(const NGLTexture* texture, uint8_t* out) = 0;
    virtual void DeleteTexture(NGLTexture* texture) = 0; // and its record
    // The sampler's texture unit holds texture, and the sampler uniform reads
    // that unit; a device whose effects bind their own textures needs neither.
    virtual void BindTextureUnit(const NGLUniform& /*sampler*/, const NGLTexture* /*texture*/) {}
    // Mip levels of the texture bound on the active unit, made from level 0.
    virtual void GenerateMipmaps() {}

    // ---- Render targets ----
    // A framebuffer drawing into colour, with a depth-stencil buffer of the
    // same size.
    virtual void CreateRenderTargetObjects(int32_t width, int32_t height, NGLTexture* colour,
                                           NGLResource*& framebuffer, NGLResource*& depthBuffer) = 0;
    virtual void DeleteRenderTargetObjects(NGLResource* framebuffer, NGLResource* depthBuffer) = 0;

    // ---- Effects ----
    // An effect the device makes from fileName itself, registered under id;
    // null: the renderer builds it from the file's technique files.
    virtual NEffect* CreateEffect(NHashedString /*id*/, const char* /*fileName*/) { return nullptr; }

    // ---- Technique and pass brackets ----
    // The renderer brackets its drawing the way Direct3D's effects want it:
    // one technique of one effect begun at a time, kept across renderables
    // until another effect or technique is needed or the frame ends; each
    // pass begun and ended around its run; changes committed before a draw
    // that follows parameter bindings. The OpenGL device needs none of them.
    virtual void BeginTechnique(NEffect& /*effect*/, const NTechniqueBinding& /*technique*/) {}
    virtual void EndTechnique(NEffect& /*effect*/) {}
    virtual void BeginPass(uint32_t /*pass*/) {}
    virtual void CommitChanges() {}
    virtual void EndPass() {}

    // ---- Programs and uniforms ----
    // Effects built from technique files draw with these; a device whose
    // effects carry their own programs (CreateEffect) is never asked.
    // Compiles both shaders from their text and links them.
    virtual void BuildProgram(const char* /*vertexText*/, size_t /*vertexLength*/, const char* /*fragmentText*/,
                              size_t /*fragmentLength*/, NProgramBuild& /*out*/) {}
    virtual void DeleteProgram(uint32_t /*program*/, uint32_t /*vertexShader*/, uint32_t /*fragmentShader*/) {}
    virtual void ListActiveUniforms(uint32_t /*program*/, NArray<NActiveUniform>& /*out*/) {}
    virtual int32_t GetUniformLocation(uint32_t /*program*/, const char* /*name*/) { return -1; }
    virtual int32_t GetAttributeLocation(uint32_t /*program*/, const char* /*name*/) { return -1; }
    // Uploads to the uniform of the program in use; count array elements.
    virtual void SetUniformInts(const NGLUniform& /*uniform*/, const int32_t* /*values*/, int32_t /*count*/) {}
    virtual void SetUniformFloats(const NGLUniform& /*uniform*/, const float* /*values*/, int32_t /*count*/) {}
    // Two, three or four of xyzw as the uniform's type asks.
    virtual void SetUniformVector(const NGLUniform& /*uniform*/, const float /*xyzw*/[4]) {}
    virtual void SetUniformVectors(const NGLUniform& /*uniform*/, const float* /*values*/, int32_t /*count*/) {}
    // A row-major 4 x 4 matrix, cut to the uniform's 2 x 2 or 3 x 3 type.
    virtual void SetUniformMatrix(const NGLUniform& /*uniform*/, const float /*values*/[16]) {}
    virtual void SetUniformMatrices(const NGLUniform& /*uniform*/, const float* /*values*/, int32_t /*count*/) {}
};
