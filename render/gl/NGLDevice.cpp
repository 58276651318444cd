/*
 * Carries out drawing, uploads and shader building on one OpenGL context created through SDL, and
 * records the state it last sent. Setters compare with that record and call OpenGL only on a
 * change, so state altered elsewhere must be followed by ForgetState. That call empties the record
 * and raises a generation number, which also voids the values remembered by textures and uniforms.
 * CreateContext has to come first because it loads the entry points, and SetDefaultState then sets
 * the starting state. Clears and draws aimed at the window are skipped while it takes no drawing.
 */
#include "render/gl/NGLDevice.h"

#include "app/NWindow.h"
#include "core/NArray.h"
#include "platform/sdl/PlatformSdlGL.h"
#include "render/NGLResource.h"
#include "render/NGLTechnique.h"
#include "render/NVertexBuffer.h"
#include "render/gl/NGLEntryPoints.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
SDL_Window* NativeWindow(NWindow* window)
{
    return window ? static_cast<SDL_Window*>(window->GetNativeHandle()) : nullptr;
}

// Compiles one shader; on failure the log goes to out unless it holds one.
GLuint CompileShader(const NGLEntryPoints& gl, GLenum kind, const char* text, size_t length, bool& compiled,
                     char* log, size_t logSize)
{
    const GLuint shader = gl.CreateShader(kind);
    // A null text compiles as an empty source, so the caller still gets a shader name to attach
    // and later delete.
    const GLchar* source = text ? text : "";
    const GLint sourceLength = static_cast<GLint>(text ? length : 0);
    gl.ShaderSource(shader, 1, &source, &sourceLength);
    gl.CompileShader(shader);
    GLint status = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    compiled = status == 1;
    if (!compiled && log[0] == '\0')
        gl.GetShaderInfoLog(shader, static_cast<GLsizei>(logSize), nullptr, log);
    return shader;
}

// The capabilities the device remembers, by their place in its table; -1
// for any other.
int CapabilityIndex(uint32_t capability)
{
    // The place in this list is the slot in the state record's mCapabilities, which must have room
    // for all eight.
    static const GLenum kCapabilities[] = {GL_BLEND,        GL_ALPHA_TEST,          GL_DEPTH_TEST,
                                           GL_CULL_FACE,    GL_SCISSOR_TEST,        GL_POLYGON_OFFSET_FILL,
                                           GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT};
    for (int i = 0; i < int(std::size(kCapabilities)); ++i)
    {
        if (kCapabilities[i] == capability)
            return i;
    }
    return -1;
}

// The sampler parameters a texture record remembers, by their place; -1 for
// any other.
int TextureParameterIndex(uint32_t parameter)
{
    // The place is used both as a bit number in NGLDeviceTexture::mKnown and as an index into its
    // mValues. Adding a parameter here means enlarging that array of six.
    static const GLenum kParameters[] = {GL_TEXTURE_WRAP_S,     GL_TEXTURE_WRAP_T,    GL_TEXTURE_MAG_FILTER,
                                         GL_TEXTURE_MIN_FILTER, GL_TEXTURE_BASE_LEVEL, GL_TEXTURE_MAX_LEVEL};
    for (int i = 0; i < int(std::size(kParameters)); ++i)
    {
        if (kParameters[i] == parameter)
            return i;
    }
    return -1;
}

// A buffer the device made, with its size for mappings.
class NGLDeviceBuffer : public NGLBuffer
{
public:
    NGLDeviceBuffer(uint32_t name, bool dynamic, size_t bytes) : NGLBuffer(name, dynamic), mBytes(bytes) {}

    // The mapping functions reach this by an unchecked cast from NGLBuffer, so they may be given
    // only buffers that CreateBuffer made.
    size_t mBytes;
};

// A texture the device made, with its parameters as the device last set
// them (under the device's generation then).
class NGLDeviceTexture : public NGLTexture
{
public:
    using NGLTexture::NGLTexture;

    // True when the parameter's value changes; remembers it.
    bool ChangeParameter(uint32_t generation, int index, int32_t value) const
    {
        Renew(generation);
        // The bit tells a value that was set from the zero the array starts with. Index 3, the min
        // filter, uses bit value 8.
        const uint32_t bit = 1u << index;
        if ((mKnown & bit) && mValues[index] == value)
            return false;
        mValues[index] = value;
        mKnown |= bit;
        return true;
    }
    bool ChangeBorder(uint32_t generation, const float rgba[4]) const
    {
        Renew(generation);
        // The bytes are compared, so 0.0 and -0.0 count as different; that costs one extra call
        // and nothing else.
        if (mBorderKnown && std::memcmp(mBorder, rgba, sizeof(mBorder)) == 0)
            return false;
        std::memcpy(mBorder, rgba, sizeof(mBorder));
        mBorderKnown = true;
        return true;
    }

private:
    // ForgetState does not visit the textures. Each one finds here, at its next change, that its
    // generation is behind, and drops what it remembered.
    void Renew(uint32_t generation) const
    {
        if (mGeneration == generation)
            return;
        mGeneration = generation;
        mKnown = 0;
        mBorderKnown = false;
    }

    // What the device set: the texture's state, not the record's meaning.
    mutable uint32_t mGeneration = 0;
    mutable uint32_t mKnown = 0; // a bit per parameter index
    mutable int32_t mValues[6] = {};
    mutable float mBorder[4] = {};
    mutable bool mBorderKnown = false;
};

// Remembered with each upload, so that equal words sent in another shape count as a change: a 2 by
// 2 matrix and a four-part vector are both four floats, but need different OpenGL calls.
enum UniformKind : uint32_t
{
    kUniformInts = 1,
    kUniformFloats,
    kUniformVector2,
    kUniformVector3,
    kUniformVector4,
    kUniformMatrix2,
    kUniformMatrix3,
    kUniformMatrix4,
};
} // namespace

// The table of entry points exists from here on, but it is filled in CreateContext, so nothing
// that calls OpenGL through it may run earlier.
NGLDevice::NGLDevice() : mGL(std::make_unique<NGLEntryPoints>())
{
}

NGLDevice::~NGLDevice()
{
    DestroyContext();
}

bool NGLDevice::CreateContext(NWindow* window, bool& arbFramebuffer, bool& extFramebuffer)
{
    SDL_Window* native = NativeWindow(window);
    if (!native)
        return false;
    // No profile is requested: the renderer needs the compatibility profile.
    mContext = SDL_GL_CreateContext(native);
    if (!mContext)
        return false;
    // The context has to be current before GLEW and the entry point table look up their functions.
    SDL_GL_MakeCurrent(native, static_cast<SDL_GLContext>(mContext));
    TakeUpWindow(native);
    // Without this, GLEW leaves out functions whose extension the driver does not list in its
    // extension string.
    glewExperimental = GL_TRUE;
    glewInit();
    mGL->Load();
    // A new context starts from OpenGL's own defaults, so nothing recorded for an earlier one
    // applies.
    ForgetState();
    arbFramebuffer = GLEW_ARB_framebuffer_object != 0;
    extFramebuffer = GLEW_EXT_framebuffer_object != 0;
    // A target is a texture with a depth renderbuffer, drawn through a viewport.
    GLint texture = 0;
    GLint renderbuffer = 0;
    // This query writes two numbers, the largest width and the largest height.
    GLint viewport[2] = {};
    mGL->GetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    mGL->GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    mGL->GetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A target must fit every limit: with 16384 for textures and renderbuffers but a viewport of
    // 8192 by 8192, the answer is 8192.
    mLargestTargetSide = std::min({texture, renderbuffer, viewport[0], viewport[1]});
    return true;
}

void NGLDevice::DestroyContext()
{
    if (!mContext)
        return;
    // Mesa's software rasteriser belongs to the display, not the context: a
    // frame still queued when the display closes can leave its threads
    // waiting on each other for good.
    if (SDL_GL_GetCurrentContext() == mContext)
        glFinish();
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
    // Cleared so that a second call, such as the destructor's, returns at once.
    mContext = nullptr;
    mLargestTargetSide = 0;
    mWindow = nullptr;
    // Raising the generation also keeps parameters remembered by surviving texture records from
    // being applied to a later context.
    ForgetState();
}

void NGLDevice::MakeCurrent(NWindow* window)
{
    SDL_Window* native = NativeWindow(window);
    if (!mContext || !native)
        return;
    // Must come before the test, because WindowTakesDrawing asks about the window recorded here.
    TakeUpWindow(native);
    if (WindowTakesDrawing())
        SDL_GL_MakeCurrent(native, static_cast<SDL_GLContext>(mContext));
}

void NGLDevice::TakeUpWindowAnew(NWindow* window)
{
    SDL_Window* native = NativeWindow(window);
    if (!mContext || !native)
        return;
    TakeUpWindow(native);
    if (WindowTakesDrawing())
        PlatformSdlTakeUpWindowAnew(native, static_cast<SDL_GLContext>(mContext));
}

void NGLDevice::Present(NWindow* window)
{
    SDL_Window* native = NativeWindow(window);
    if (!native)
        return;
    // Records the window so that the test below asks about the one being presented. The context is
    // not made current on it here.
    if (native != mWindow)
        TakeUpWindow(native);
    if (!WindowTakesDrawing())
        return;
    SDL_GL_SwapWindow(native);
}

void NGLDevice::TakeUpWindow(SDL_Window* window)
{
    mWindow = window;
}

bool NGLDevice::WindowTakesDrawing()
{
    return !PlatformSdlWindowGone(mWindow);
}

bool NGLDevice::DrawsIntoWindow() const
{
    // Framebuffer 0 is the window's own. An unknown binding counts as the window too, as that is
    // where a new context draws.
    return !mState.mDrawFramebuffer.mKnown || mState.mDrawFramebuffer.mValue == 0;
}

void NGLDevice::SetSwapInterval(int interval)
{
    // SDL applies the interval to the current context, so one must be current.
    SDL_GL_SetSwapInterval(interval);
}

void NGLDevice::ForgetState()
{
    // Every remembered value becomes unknown, so the next setter call reaches OpenGL even if the
    // value is the same. The chosen texture unit is reset as well.
    mState = State();
    ++mGeneration;
}

void NGLDevice::SetDefaultState(int32_t width, int32_t height)
{
    // Forgetting first sends all the calls below, so OpenGL and the record agree whatever was set
    // before.
    ForgetState();
    SetFrontFace(GL_CCW);
    if (mState.mCullFace.Change(GL_BACK))
        mGL->CullFace(GL_BACK);
    SetCapability(GL_CULL_FACE, true);
    SetDepthMask(true);
    SetCapability(GL_DEPTH_TEST, true);
    // Stays on so that clears keep to the rectangle given to SetViewport, since OpenGL's viewport
    // does not limit a clear.
    SetCapability(GL_SCISSOR_TEST, true);
    // Rows of any width are read and written tightly packed, as the image
    // readers keep them.
    if (mState.mUnpackAlignment.Change(1))
        mGL->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // OpenGL's default for both alignments is 4, which would take a row of five 3-byte pixels as
    // 16 bytes instead of 15 and shift each following row.
    if (mState.mPackAlignment.Change(1))
        mGL->PixelStorei(GL_PACK_ALIGNMENT, 1);
    SetViewport(0, 0, width, height);
}

void NGLDevice::SetCapability(uint32_t capability, bool on)
{
    // A capability outside the table has index -1 and is sent on every call, as there is no
    // earlier value to compare with.
    const int index = CapabilityIndex(capability);
    if (index >= 0 && !mState.mCapabilities[size_t(index)].Change(on))
        return;
    if (on)
        mGL->Enable(capability);
    else
        mGL->Disable(capability);
}

void NGLDevice::SetDepthMask(bool write)
{
    if (mState.mDepthMask.Change(write))
        mGL->DepthMask(write ? GL_TRUE : GL_FALSE);
}

void NGLDevice::SetColorMask(bool red, bool green, bool blue, bool alpha)
{
    if (mState.mColorMask.Change({red, green, blue, alpha}))
        mGL->ColorMask(red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE,
                       alpha ? GL_TRUE : GL_FALSE);
}

void NGLDevice::SetDepthFunc(uint32_t function)
{
    if (mState.mDepthFunc.Change(function))
        mGL->DepthFunc(function);
}

void NGLDevice::SetBlendFunc(uint32_t source, uint32_t destination)
{
    if (mState.mBlendFunc.Change({source, destination}))
        mGL->BlendFunc(source, destination);
}

void NGLDevice::SetAlphaFunc(uint32_t function, float reference)
{
    // The function is stored as a float to share an array with the reference. OpenGL's enum values
    // for it are small enough to be held exactly.
    if (mState.mAlphaFunc.Change({float(function), reference}))
        mGL->AlphaFunc(function, reference);
}

void NGLDevice::SetPolygonMode(uint32_t mode)
{
    if (mState.mPolygonMode.Change(mode))
        mGL->PolygonMode(GL_FRONT_AND_BACK, mode);
}

void NGLDevice::SetFrontFace(uint32_t mode)
{
    if (mState.mFrontFace.Change(mode))
        mGL->FrontFace(mode);
}

void NGLDevice::SetPolygonOffset(float factor, float units)
{
    if (mState.mPolygonOffset.Change({factor, units}))
        mGL->PolygonOffset(factor, units);
}

const NGLTexture* NGLDevice::ActiveUnitRecord() const
{
    // Null for a unit beyond the record or one with no texture. The parameter setters then send
    // the value without comparing it.
    return mState.mUnit < kUnits ? mState.mUnitRecords[mState.mUnit] : nullptr;
}

void NGLDevice::SetTextureParameter(uint32_t parameter, int32_t value)
{
    // The cast is unchecked, so every texture given to SetUnitTexture must be one that
    // CreateTexture made.
    const auto* texture = static_cast<const NGLDeviceTexture*>(ActiveUnitRecord());
    const int index = TextureParameterIndex(parameter);
    if (texture && index >= 0 && !texture->ChangeParameter(mGeneration, index, value))
        return;
    // OpenGL's parameter call acts on the unit that is active there, so a pending choice of unit
    // has to be sent first.
    SelectUnit();
    mGL->TexParameteri(GL_TEXTURE_2D, parameter, value);
}

void NGLDevice::SetTextureBorderColour(const float rgba[4])
{
    const auto* texture = static_cast<const NGLDeviceTexture*>(ActiveUnitRecord());
    if (texture && !texture->ChangeBorder(mGeneration, rgba))
        return;
    SelectUnit();
    mGL->TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, rgba);
}

void NGLDevice::SetBuffer(uint32_t target, uint32_t buffer)
{
    // Any target but the element buffer is recorded as the array buffer, so only those two may be
    // passed.
    Cached<uint32_t>& bound = target == GL_ELEMENT_ARRAY_BUFFER ? mState.mElementBuffer : mState.mArrayBuffer;
    if (bound.Change(buffer))
        mGL->BindBuffer(target, buffer);
}

void NGLDevice::SetActiveUnit(uint32_t unit)
{
    // Only notes the choice. SelectUnit sends it when a call depends on it, so going over units
    // whose textures are unchanged costs no OpenGL calls.
    mState.mUnit = unit;
}

void NGLDevice::SelectUnit()
{
    if (mState.mActiveUnit.Change(mState.mUnit))
        mGL->ActiveTexture(GL_TEXTURE0 + mState.mUnit);
}

void NGLDevice::SetUnitTexture(const NGLTexture* texture)
{
    const uint32_t unit = mState.mUnit;
    const uint32_t name = texture ? texture->mName : 0;
    // Units beyond the record have nothing to compare with, so they are bound every time.
    if (unit >= kUnits)
    {
        SelectUnit();
        mGL->BindTexture(GL_TEXTURE_2D, name);
        return;
    }
    // Stored before the comparison, which looks at names alone, so that parameters are always
    // remembered in the record given last.
    mState.mUnitRecords[unit] = texture;
    if (!mState.mUnitTextures[unit].Change(name))
        return;
    SelectUnit();
    mGL->BindTexture(GL_TEXTURE_2D, name);
}

void NGLDevice::SetAttributeEnabled(int32_t location, bool enabled)
{
    // The location indexes the record directly and must be from 0 to kAttributes - 1;
    // BindVertexStreams checks this before calling.
    if (!mState.mAttributeEnabled[size_t(location)].Change(enabled))
        return;
    if (enabled)
        mGL->EnableVertexAttribArray(GLuint(location));
    else
        mGL->DisableVertexAttribArray(GLuint(location));
}

void NGLDevice::BindFramebuffer(const NGLResource* framebuffer)
{
    const uint32_t name = framebuffer ? framebuffer->mName : 0;
    // Only the binding for drawing is changed and recorded; the one for reading stays as it is.
    if (mState.mDrawFramebuffer.Change(name))
        mGL->BindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
}

void NGLDevice::SetViewport(int32_t left, int32_t bottom, int32_t width, int32_t height)
{
    if (mState.mViewport.Change({left, bottom, width, height}))
        mGL->Viewport(left, bottom, width, height);
    if (mState.mScissor.Change({left, bottom, width, height}))
        mGL->Scissor(left, bottom, width, height);
}

void NGLDevice::SetDepthRange(float nearZ, float farZ)
{
    if (mState.mDepthRange.Change({nearZ, farZ}))
        mGL->DepthRange(nearZ, farZ);
}

void NGLDevice::Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth)
{
    if (DrawsIntoWindow() && !WindowTakesDrawing())
        return;
    GLbitfield mask = 0;
    if (clearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    // Stencil is cleared along with depth because the render targets keep both in one buffer.
    if (clearDepth)
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    // This is 1/255 as a float: a byte of 255 gives 1.0 and 128 gives about 0.502.
    const float scale = 0.003921568859368563f;
    // The masks the device set are known; a fresh context writes everything.
    const bool depthMask = mState.mDepthMask.mKnown ? mState.mDepthMask.mValue : true;
    const std::array<bool, 4> colorMask =
        mState.mColorMask.mKnown ? mState.mColorMask.mValue : std::array<bool, 4>{true, true, true, true};
    // OpenGL clears obey the write masks, so after a pass that turned depth writing off the old
    // depth would survive. Both masks are opened here and put back after the clear.
    SetDepthMask(true);
    SetColorMask(true, true, true, true);
    const std::array<float, 4> colour = {rgba[0] * scale, rgba[1] * scale, rgba[2] * scale, rgba[3] * scale};
    if (mState.mClearColor.Change(colour))
        mGL->ClearColor(colour[0], colour[1], colour[2], colour[3]);
    if (mState.mClearDepth.Change(depth))
        mGL->ClearDepth(depth);
    if (mState.mClearStencil.Change(0))
        mGL->ClearStencil(0);
    mGL->Clear(mask);
    // Going through the setters keeps the record right and sends nothing if the masks were open
    // already.
    SetDepthMask(depthMask);
    SetColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
}

void NGLDevice::UseProgram(uint32_t program)
{
    if (mState.mProgram.Change(program))
        mGL->UseProgram(program);
}

void NGLDevice::BindVertexStreams(const NVertexBuffer& buffer, const NGLPass& pass)
{
    // Marks the locations that get a stream in this call. The others are switched off at the end,
    // or the shader would go on reading arrays left by an earlier mesh.
    bool fed[kAttributes] = {};
    for (uint32_t i = 0; i < buffer.mStreamCount && i < NVertexBuffer::kMaxStreams; ++i)
    {
        const NGLBuffer* stream = buffer.mStreams[i];
        const uint32_t usage = buffer.mUsages[i];
        const int32_t location = pass.GetAttributeLocation(usage);
        if (!stream || location < 0 || location >= kAttributes)
            continue;
        // The layout's count goes first. The buffer's own count is used when there is no layout or
        // it has no element for this stream.
        const uint32_t components = buffer.mLayout && i < buffer.mLayout->mElements.GetCount()
                                        ? buffer.mLayout->mElements[i].mComponentCount
                                        : buffer.mComponentCounts[i];
        // Colour bytes are normalised, so 255 reaches the shader as 1.0. Blend indices are bytes
        // too but keep their value, so 3 arrives as 3.0.
        const AttributePointer pointer{stream->mName, int32_t(components),
                                       IsByteVertexUsage(usage) ? GLenum(GL_UNSIGNED_BYTE) : GLenum(GL_FLOAT),
                                       usage == kVertexUsageColor};
        fed[location] = true;
        SetAttributeEnabled(location, true);
        // OpenGL ties the attribute to the array buffer bound at the time of the pointer call. The
        // buffer name is therefore part of the comparison, and the buffer is bound just before the
        // call.
        if (mState.mAttributePointers[size_t(location)].Change(pointer))
        {
            SetBuffer(GL_ARRAY_BUFFER, stream->mName);
            mGL->VertexAttribPointer(GLuint(location), pointer.mComponents, pointer.mType,
                                     pointer.mNormalized ? GL_TRUE : GL_FALSE, 0, nullptr);
        }
    }
    for (int32_t location = 0; location < kAttributes; ++location)
    {
        if (!fed[location])
            SetAttributeEnabled(location, false);
    }
}

bool NGLDevice::ReadsVertexUsage(const NGLPass& pass, uint32_t usage) const
{
    // The same range test as in BindVertexStreams, so the answer is whether a stream of this usage
    // would be bound.
    const int32_t location = pass.GetAttributeLocation(usage);
    return location >= 0 && location < kAttributes;
}

void NGLDevice::BindIndexBuffer(const NGLBuffer* buffer)
{
    SetBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer ? buffer->mName : 0);
}

void NGLDevice::DrawIndexed(bool lines, uint32_t count)
{
    if (DrawsIntoWindow() && !WindowTakesDrawing())
        return;
    // Indices are 16 bits wide and read from the start of the bound element buffer, so
    // BindIndexBuffer must have been called before.
    mGL->DrawElements(lines ? GL_LINES : GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, nullptr);
}

void NGLDevice::DrawPoints(uint32_t count)
{
    if (DrawsIntoWindow() && !WindowTakesDrawing())
        return;
    mGL->DrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
}

NGLBuffer* NGLDevice::CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic, uint32_t)
{
    const GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    GLuint name = 0;
    mGL->GenBuffers(1, &name);
    // Creating an index buffer replaces the element binding used for drawing, so the caller must
    // bind its own index buffer again before the next draw.
    SetBuffer(target, name);
    mGL->BufferData(target, static_cast<GLsizeiptr>(bytes), bytes > 0 ? data : nullptr,
                    dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return new NGLDeviceBuffer(name, dynamic, bytes);
}

void* NGLDevice::MapBuffer(NGLBuffer* buffer, bool writeOnly)
{
    const size_t bytes = static_cast<NGLDeviceBuffer*>(buffer)->mBytes;
    if (writeOnly)
        return MapBufferForWrite(buffer, bytes);
    // OpenGL has no mapping of zero bytes, so an empty buffer gives null and callers must be ready
    // for it.
    if (bytes == 0)
        return nullptr;
    // Index buffers are mapped through the array target as well, which leaves the element binding
    // used for drawing alone.
    SetBuffer(GL_ARRAY_BUFFER, buffer->mName);
    return mGL->MapBuffer(GL_ARRAY_BUFFER, GL_READ_WRITE);
}

void* NGLDevice::MapBufferForWrite(NGLBuffer* buffer, size_t bytes)
{
    // A range past the end would be an error: asking for 4096 bytes of a 1024-byte buffer maps
    // 1024.
    bytes = std::min(bytes, static_cast<NGLDeviceBuffer*>(buffer)->mBytes);
    if (bytes == 0)
        return nullptr;
    SetBuffer(GL_ARRAY_BUFFER, buffer->mName);
    // Discarding the old contents lets the driver hand out fresh memory instead of waiting for
    // draws that still use them. The whole buffer becomes undefined, even past the mapped bytes,
    // so the caller must write everything it needs.
    return mGL->MapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                               GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
}

void NGLDevice::UnmapBuffer(NGLBuffer* buffer, size_t)
{
    // Bound again because other calls may have changed the array binding since the buffer was
    // mapped.
    SetBuffer(GL_ARRAY_BUFFER, buffer->mName);
    mGL->UnmapBuffer(GL_ARRAY_BUFFER);
}

void NGLDevice::DeleteBuffer(NGLBuffer* buffer)
{
    const GLuint name = buffer->mName;
    mGL->DeleteBuffers(1, &name);
    // A deleted buffer is unbound from everything that held it.
    for (Cached<uint32_t>* bound : {&mState.mArrayBuffer, &mState.mElementBuffer})
    {
        // Follows OpenGL, which puts the binding back to 0. Otherwise a new buffer that is given
        // the same name would seem bound already and its bind call would be skipped.
        if (bound->mKnown && bound->mValue == name)
            bound->mValue = 0;
    }
    for (Cached<AttributePointer>& pointer : mState.mAttributePointers)
    {
        // Names are reused, so a later buffer could produce an identical pointer. Marking it
        // unknown makes sure the pointer call is sent for that buffer.
        if (pointer.mKnown && pointer.mValue.mBuffer == name)
            pointer.mKnown = false;
    }
    delete buffer;
}

int32_t NGLDevice::GetInternalFormat(int32_t code, bool highPerfMode) const
{
    switch (code)
    {
    case kTextureFormatXRGB8:
        return GL_RGB;
    case kTextureFormatARGB8:
        return GL_RGBA;
    case kTextureFormatARGB16F:
        return GL_RGBA16F;
    case kTextureFormatARGB32F:
        return GL_RGBA32F;
    case kTextureFormatR16F:
        return GL_R16F;
    case kTextureFormatARGBHPM:
        return highPerfMode ? GL_RGBA : GL_RGBA16F;
    case kTextureFormatDXT1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case kTextureFormatDXT3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case kTextureFormatDXT5:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    // Codes without an OpenGL format, kTextureFormatNone among them, give -1, which must not be
    // passed on to CreateTexture.
    default:
        return -1;
    }
}

NGLTexture* NGLDevice::CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                                     const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed)
{
    // The upload goes through unit 0 and ends with nothing bound there, so whatever that unit held
    // must be bound again.
    SetActiveUnit(0);
    GLuint name = 0;
    mGL->GenTextures(1, &name);
    auto* texture = new NGLDeviceTexture(name, width, height, internalFormat, GL_UNSIGNED_BYTE);
    SetUnitTexture(texture);
    // Limits the texture to level 0. OpenGL's default min filter uses mip levels, and without this
    // limit a single level would leave the texture incomplete.
    if (levels == 1)
    {
        SetTextureParameter(GL_TEXTURE_BASE_LEVEL, 0);
        SetTextureParameter(GL_TEXTURE_MAX_LEVEL, 0);
    }
    // Uploads are not compared with any record, and the setters above skip the unit switch when
    // nothing changes, so it is made certain here.
    SelectUnit();
    for (uint32_t level = 0; level < data.GetCount(); ++level)
    {
        const NTextureLevel& entry = data[level];
        // Compressed levels carry their byte size, while plain ones are measured from their size
        // in pixels. Three bytes per pixel are read as blue, green, red, any other count as four
        // with alpha. For plain levels, null data reserves the storage without filling it.
        if (compressed)
            mGL->CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLenum>(internalFormat),
                                      entry.mWidth, entry.mHeight, 0, static_cast<GLsizei>(entry.mByteSize),
                                      entry.mData);
        else
            mGL->TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), internalFormat, entry.mWidth, entry.mHeight, 0,
                            unitBytes == 3 ? GL_BGR : GL_BGRA, GL_UNSIGNED_BYTE, entry.mData);
    }
    SetUnitTexture(nullptr);
    return texture;
}

void NGLDevice::UploadTextureData(NGLTexture* texture)
{
    SetUnitTexture(texture);
    SelectUnit();
    mGL->TexImage2D(GL_TEXTURE_2D, 0, texture->mInternalFormat, texture->mWidth, texture->mHeight, 0, GL_RGBA,
                    texture->mPixelType, texture->mPendingPixels.get());
    SetUnitTexture(nullptr);
    // OpenGL has copied the pixels when the upload returns, so they can be freed. Another call
    // without new pixels would define level 0 again with undefined contents.
    texture->mPendingPixels.reset();
}

void NGLDevice::ReadTexture(const NGLTexture* texture, uint8_t* out)
{
    SetUnitTexture(texture);
    SelectUnit();
    // Writes four bytes for each pixel of level 0, whatever the format, so out needs 8192 bytes
    // for a 64 by 32 texture.
    mGL->GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
    SetUnitTexture(nullptr);
}

void NGLDevice::DeleteTexture(NGLTexture* texture)
{
    const GLuint name = texture->mName;
    mGL->DeleteTextures(1, &name);
    // A deleted texture leaves every unit that held it.
    for (uint32_t unit = 0; unit < kUnits; ++unit)
    {
        if (mState.mUnitTextures[unit].mKnown && mState.mUnitTextures[unit].mValue == name)
            mState.mUnitTextures[unit].mValue = 0;
        // Without this, the parameter setters would reach a deleted record through
        // ActiveUnitRecord.
        if (mState.mUnitRecords[unit] == texture)
            mState.mUnitRecords[unit] = nullptr;
    }
    delete texture;
}

void NGLDevice::BindTextureUnit(const NGLUniform& sampler, const NGLTexture* texture)
{
    // A sampler uniform holds a unit number, not a texture. The program it belongs to must be in
    // use, as OpenGL sets uniforms on the current one.
    const int32_t unit = sampler.mSampler ? sampler.mSampler->mUnit : 0;
    SetUniformInts(sampler, &unit, 1);
    // The unit stays chosen afterwards, so sampler states applied next go to this texture.
    SetActiveUnit(uint32_t(unit));
    SetUnitTexture(texture);
}

void NGLDevice::GenerateMipmaps()
{
    if (mState.mMipmapHint.Change(GL_NICEST))
        mGL->Hint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
    // Levels are made for whatever the chosen unit holds, so the caller must bind the texture
    // first.
    SelectUnit();
    mGL->GenerateMipmap(GL_TEXTURE_2D);
}

void NGLDevice::CreateRenderTargetObjects(int32_t width, int32_t height, NGLTexture* colour,
                                          NGLResource*& framebuffer, NGLResource*& depthBuffer)
{
    GLuint framebufferName = 0;
    mGL->GenFramebuffers(1, &framebufferName);
    // Both objects pass to the caller, who gives them back through DeleteRenderTargetObjects.
    framebuffer = new NGLResource(framebufferName);
    BindFramebuffer(framebuffer);

    GLuint renderbufferName = 0;
    mGL->GenRenderbuffers(1, &renderbufferName);
    depthBuffer = new NGLResource(renderbufferName);
    if (mState.mRenderbuffer.Change(renderbufferName))
        mGL->BindRenderbuffer(GL_RENDERBUFFER, renderbufferName);
    mGL->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    // In these calls GL_FRAMEBUFFER means the binding for drawing, which BindFramebuffer set
    // above.
    mGL->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbufferName);
    if (mState.mRenderbuffer.Change(0))
        mGL->BindRenderbuffer(GL_RENDERBUFFER, 0);

    // Without a colour texture, name 0 leaves the colour attachment empty.
    mGL->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour ? colour->mName : 0, 0);
    mGL->CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Drawing goes back to the window, not to the framebuffer that was bound before, so a caller
    // in the middle of a target must bind it again.
    BindFramebuffer(nullptr);
}

void NGLDevice::DeleteRenderTargetObjects(NGLResource* framebuffer, NGLResource* depthBuffer)
{
    if (depthBuffer)
    {
        const GLuint name = depthBuffer->mName;
        mGL->DeleteRenderbuffers(1, &name);
        if (mState.mRenderbuffer.mKnown && mState.mRenderbuffer.mValue == name)
            mState.mRenderbuffer.mValue = 0;
        delete depthBuffer;
    }
    if (framebuffer)
    {
        const GLuint name = framebuffer->mName;
        mGL->DeleteFramebuffers(1, &name);
        // OpenGL falls back to framebuffer 0 when the bound one is deleted. The record follows, so
        // DrawsIntoWindow answers yes from then on.
        if (mState.mDrawFramebuffer.mKnown && mState.mDrawFramebuffer.mValue == name)
            mState.mDrawFramebuffer.mValue = 0;
        delete framebuffer;
    }
}

void NGLDevice::BuildProgram(const char* vertexText, size_t vertexLength, const char* fragmentText,
                             size_t fragmentLength, NProgramBuild& out)
{
    // Starts with an empty log, which the first failing step fills. Later steps leave a filled log
    // alone, so a compile error is not replaced by the link error it causes.
    out = NProgramBuild();
    out.mVertexShader = CompileShader(*mGL, GL_VERTEX_SHADER, vertexText, vertexLength, out.mVertexCompiled, out.mLog,
                                      sizeof(out.mLog));
    out.mFragmentShader = CompileShader(*mGL, GL_FRAGMENT_SHADER, fragmentText, fragmentLength,
                                        out.mFragmentCompiled, out.mLog, sizeof(out.mLog));
    out.mProgram = mGL->CreateProgram();
    mGL->AttachShader(out.mProgram, out.mVertexShader);
    mGL->AttachShader(out.mProgram, out.mFragmentShader);
    // Linking is tried even after a failed compile. It then fails as well, but all three names
    // exist for DeleteProgram to free.
    mGL->LinkProgram(out.mProgram);
    GLint status = 0;
    mGL->GetProgramiv(out.mProgram, GL_LINK_STATUS, &status);
    out.mLinked = status == 1;
    if (!out.mLinked && out.mLog[0] == '\0')
        mGL->GetProgramInfoLog(out.mProgram, sizeof(out.mLog), nullptr, out.mLog);
}

void NGLDevice::DeleteProgram(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader)
{
    // OpenGL keeps a deleted shader alive while it is attached, so both are detached first.
    mGL->DetachShader(program, vertexShader);
    mGL->DetachShader(program, fragmentShader);
    mGL->DeleteProgram(program);
    mGL->DeleteShader(vertexShader);
    mGL->DeleteShader(fragmentShader);
}

void NGLDevice::ListActiveUniforms(uint32_t program, NArray<NActiveUniform>& out)
{
    GLint count = 0;
    mGL->GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint j = 0; j < count; ++j)
    {
        NActiveUniform uniform;
        GLint size = 0;
        GLenum type = 0;
        mGL->GetActiveUniform(program, static_cast<GLuint>(j), sizeof(uniform.mName), nullptr, &size, &type,
                              uniform.mName);
        // The index merely counts the active uniforms, while the location is what the upload calls
        // need. Uniforms built into GLSL have no location and give -1.
        uniform.mLocation = mGL->GetUniformLocation(program, uniform.mName);
        uniform.mIndex = static_cast<uint32_t>(j);
        uniform.mArraySize = size;
        uniform.mGLType = type;
        out.Add(uniform);
    }
}

int32_t NGLDevice::GetUniformLocation(uint32_t program, const char* name)
{
    return mGL->GetUniformLocation(program, name);
}

int32_t NGLDevice::GetAttributeLocation(uint32_t program, const char* name)
{
    return mGL->GetAttribLocation(program, name);
}

bool NGLDevice::ChangesUniform(const NGLUniform& uniform, uint32_t kind, const void* values, uint32_t words)
{
    // Ints and floats both take four bytes, so a vector of three is compared over 12.
    const size_t bytes = size_t(words) * 4;
    // Too long to remember, so it is always sent. Generation 0 marks the record as void, because a
    // shorter upload later must not be compared with words from before this one.
    if (words > NGLUniform::kRememberedWords)
    {
        uniform.mUploadGeneration = 0;
        return true;
    }
    // The record lies with the uniform because OpenGL keeps uniform values in their program:
    // switching programs and back loses nothing, and only a new generation voids it.
    if (uniform.mUploadGeneration == mGeneration && uniform.mUploadKind == kind && uniform.mUploadWords == words &&
        std::memcmp(uniform.mUploaded, values, bytes) == 0)
        return false;
    uniform.mUploadGeneration = mGeneration;
    uniform.mUploadKind = kind;
    uniform.mUploadWords = words;
    std::memcpy(uniform.mUploaded, values, bytes);
    return true;
}

void NGLDevice::SetUniformInts(const NGLUniform& uniform, const int32_t* values, int32_t count)
{
    // The count is tested first, as a negative one would become a huge number of words in the
    // cast.
    if (count > 0 && ChangesUniform(uniform, kUniformInts, values, uint32_t(count)))
        mGL->Uniform1iv(uniform.mLocation, count, values);
}

void NGLDevice::SetUniformFloats(const NGLUniform& uniform, const float* values, int32_t count)
{
    if (count > 0 && ChangesUniform(uniform, kUniformFloats, values, uint32_t(count)))
        mGL->Uniform1fv(uniform.mLocation, count, values);
}

void NGLDevice::SetUniformVector(const NGLUniform& uniform, const float xyzw[4])
{
    // OpenGL refuses an upload whose size differs from the declared type, so that type picks the
    // call. Parts the shader lacks are not compared either: for a three-part vector, a change in w
    // alone sends nothing.
    switch (uniform.mGLType)
    {
    case GL_FLOAT_VEC2:
        if (ChangesUniform(uniform, kUniformVector2, xyzw, 2))
            mGL->Uniform2f(uniform.mLocation, xyzw[0], xyzw[1]);
        break;
    case GL_FLOAT_VEC3:
        if (ChangesUniform(uniform, kUniformVector3, xyzw, 3))
            mGL->Uniform3f(uniform.mLocation, xyzw[0], xyzw[1], xyzw[2]);
        break;
    default:
        if (ChangesUniform(uniform, kUniformVector4, xyzw, 4))
            mGL->Uniform4f(uniform.mLocation, xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
        break;
    }
}

void NGLDevice::SetUniformVectors(const NGLUniform& uniform, const float* values, int32_t count)
{
    // Shares its kind with the single vector, as an array of one uploads the same four floats.
    if (count > 0 && ChangesUniform(uniform, kUniformVector4, values, uint32_t(count) * 4))
        mGL->Uniform4fv(uniform.mLocation, count, values);
}

void NGLDevice::SetUniformMatrix(const NGLUniform& uniform, const float values[16])
{
    switch (uniform.mGLType)
    {
    case GL_FLOAT_MAT2:
    {
        // The upper left 2 by 2 part of a 4 by 4 matrix stored by columns: 0 and 1 from the first
        // column, 4 and 5 from the second.
        const float m[4] = {values[0], values[1], values[4], values[5]};
        if (ChangesUniform(uniform, kUniformMatrix2, m, 4))
            mGL->UniformMatrix2fv(uniform.mLocation, 1, GL_FALSE, m);
        break;
    }
    case GL_FLOAT_MAT3:
    {
        // Every fourth value and the whole last column are left out, so a translation kept in
        // values 12 to 14 does not reach the shader.
        const float m[9] = {values[0], values[1], values[2], values[4], values[5], values[6],
                            values[8], values[9], values[10]};
        if (ChangesUniform(uniform, kUniformMatrix3, m, 9))
            mGL->UniformMatrix3fv(uniform.mLocation, 1, GL_FALSE, m);
        break;
    }
    default:
        if (ChangesUniform(uniform, kUniformMatrix4, values, 16))
            mGL->UniformMatrix4fv(uniform.mLocation, 1, GL_FALSE, values);
        break;
    }
}

void NGLDevice::SetUniformMatrices(const NGLUniform& uniform, const float* values, int32_t count)
{
    // Two matrices make 32 words. An array longer than NGLUniform::kRememberedWords is sent on
    // every call.
    if (count > 0 && ChangesUniform(uniform, kUniformMatrix4, values, uint32_t(count) * 16))
        mGL->UniformMatrix4fv(uniform.mLocation, count, GL_FALSE, values);
}
