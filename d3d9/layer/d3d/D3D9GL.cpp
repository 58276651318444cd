// The OpenGL side of our Direct3D 9 device (see D3D9GL.h for the conventions
// it keeps).

#include "d3d9/layer/d3d/D3D9GL.h"

#include "d3d9/layer/d3d/D3DXProgram.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "platform/sdl/PlatformSdlGL.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Says how one Direct3D format is stored and handed over in OpenGL: the internal format, then the
// layout and type of the bytes in client memory. When mCompressed is set, mInternal also names the
// format of the uploaded bytes, and mLayout and mType are 0 and must not be used.
struct GLFormat
{
    GLint mInternal;
    GLenum mLayout;
    GLenum mType;
    bool mCompressed;
};

// DXT2 shares its storage with DXT3, and DXT4 with DXT5: the pairs differ only in whether the
// colours are premultiplied by alpha, which the block layout does not record.
GLFormat FormatOf(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_DXT1:
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    case D3DFMT_R16F:
        return {GL_R16F, GL_RED, GL_HALF_FLOAT, false};
    case D3DFMT_A16B16G16R16F:
        return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false};
    case D3DFMT_A32B32G32R32F:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT, false};
    default:
        // A8R8G8B8 and X8R8G8B8: blue, green, red, alpha bytes in memory.
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
    }
}

// The table is indexed by the D3DBLEND value itself, which starts at 1, so entry 0 is only a
// filler. For example D3DBLEND_SRCALPHA is 5 and picks GL_SRC_ALPHA. Values from 12 up lie past
// the table and give GL_ONE.
GLenum BlendOf(DWORD blend)
{
    static const GLenum kBlends[] = {GL_ZERO,      GL_ZERO,      GL_ONE,           GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                     GL_SRC_ALPHA_SATURATE};
    return blend < std::size(kBlends) ? kBlends[blend] : GL_ONE;
}

// D3DCMP_LESSEQUAL is 4, so it gives GL_NEVER + 3, which is GL_LEQUAL. Anything outside 1 to 8
// lets every fragment pass.
GLenum CompareOf(DWORD compare)
{
    // D3DCMP_NEVER (1) to D3DCMP_ALWAYS (8) run in OpenGL's order.
    return compare >= 1 && compare <= 8 ? GLenum(GL_NEVER + compare - 1) : GL_ALWAYS;
}

GLint AddressOf(DWORD address)
{
    switch (address)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

GLenum PrimitiveOf(D3DPRIMITIVETYPE type)
{
    return type == D3DPT_POINTLIST ? GL_POINTS : type == D3DPT_LINELIST ? GL_LINES : GL_TRIANGLES;
}
} // namespace

// Returns null after a message when the window has no SDL window, no context can be made or OpenGL
// is older than 3.0. The order matters: the context must be current before glewInit looks up
// functions, and mGL must be loaded before SetFixedState calls through it.
std::unique_ptr<D3D9GL> D3D9GL::Create(HWND window)
{
    SDL_Window* native = Win32GetSdlWindow(window);
    if (!native)
    {
        D3D9Message("Direct3D: the device window has no drawing surface.");
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(native);
    if (!context)
    {
        char line[256];
        std::snprintf(line, sizeof(line), "Direct3D: no OpenGL context: %s", SDL_GetError());
        D3D9Message(line);
        return nullptr;
    }
    std::unique_ptr<D3D9GL> gl(new D3D9GL());
    gl->mWindow = native;
    gl->mContext = context;
    gl->MakeCurrent();
    // Makes GLEW look up entry points even where the driver's extension list does not name them.
    glewExperimental = GL_TRUE;
    // The GL functions are loaded before the window system's are looked at:
    // a context whose GLX display GLEW cannot see draws all the same.
    const GLenum loaded = glewInit();
    if ((loaded != GLEW_OK && loaded != GLEW_ERROR_NO_GLX_DISPLAY) || !GLEW_VERSION_3_0)
    {
        D3D9Message("Direct3D: OpenGL 3.0 is needed.");
        return nullptr;
    }
    gl->mGL.Load();
    gl->SetFixedState();
    return gl;
}

// Turns a capability on or off only if its recorded state differs. The record is true only while
// each capability used here is changed through this method alone.
void D3D9GL::SetCap(GLenum cap, bool on)
{
    auto held = std::find_if(mCaps.begin(), mCaps.end(), [cap](const auto& entry) { return entry.first == cap; });
    // A capability seen for the first time is recorded as the opposite of what is asked, so the
    // comparison below fails and the first request always reaches OpenGL.
    if (held == mCaps.end())
        held = mCaps.insert(mCaps.end(), {cap, !on});
    if (held->second == on)
        return;
    if (on)
        mGL.Enable(cap);
    else
        mGL.Disable(cap);
    held->second = on;
}

void D3D9GL::SetFixedState()
{
    // UploadLevel and ReadPixels use rows with no padding between them. With OpenGL's default
    // alignment of 4, an R16F row three pixels wide, 6 bytes long, would be stepped over as 8.
    mGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    mGL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Draws and clears cover the viewport only.
    mGL.Enable(GL_SCISSOR_TEST);
    // The culled side is chosen by the front face.
    mGL.CullFace(GL_BACK);
}

// The context is made current first because Finish acts on the current one. It is then released
// from the thread before it is deleted.
D3D9GL::~D3D9GL()
{
    if (!mContext)
        return;
    // Mesa's software rasteriser belongs to the display, not the context: a
    // frame still queued when the display closes can leave its threads
    // waiting on each other for good.
    MakeCurrent();
    mGL.Finish();
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
}

// Does nothing once the window is gone, so whatever context was current before stays so.
void D3D9GL::MakeCurrent()
{
    if (WindowTakesDrawing())
        SDL_GL_MakeCurrent(mWindow, static_cast<SDL_GLContext>(mContext));
}

// Points the same context at another window. mWindow is not changed, so Present and
// GetDrawableHeight still use the device's own window.
void D3D9GL::MakeCurrent(HWND window)
{
    SDL_GL_MakeCurrent(Win32GetSdlWindow(window), static_cast<SDL_GLContext>(mContext));
}

void D3D9GL::TakeUpWindowAnew()
{
    if (WindowTakesDrawing())
        PlatformSdlTakeUpWindowAnew(mWindow, static_cast<SDL_GLContext>(mContext));
}

void D3D9GL::Present(UINT interval)
{
    if (!WindowTakesDrawing())
        return;
    // The swap interval is set only when the request changes. Immediate presentation does not wait
    // for the display; every other interval is given to SDL as 1.
    if (interval != mInterval)
    {
        mInterval = interval;
        SDL_GL_SetSwapInterval(interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    }
    SDL_GL_SwapWindow(mWindow);
}

bool D3D9GL::WindowTakesDrawing()
{
    return !PlatformSdlWindowGone(mWindow);
}

// The height is in pixels, which on a high-density display can be more than the window's size in
// screen units.
int32_t D3D9GL::GetDrawableHeight() const
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
    return height;
}

// ---- Textures and surfaces ----

uint32_t D3D9GL::CreateTexture(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t levels, bool cube)
{
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    GLuint texture = 0;
    mGL.GenTextures(1, &texture);
    BindOnActiveUnit(texture, cube);
    // OpenGL expects a chain down to 1x1 unless told otherwise. Without this limit a texture with
    // fewer levels would be incomplete under a mipmapping filter.
    mGL.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
    mGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    mGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // OpenGL may reuse a deleted texture's name, so the old record is wiped and filled with what
    // the new texture really holds. Repeat wrapping needs no call, being the default of a new
    // texture. ApplySamplerStates then sends only real differences.
    Sampler& sampler = SamplerOf(texture);
    sampler = Sampler();
    sampler.mKnown = true;
    sampler.mWrapS = sampler.mWrapT = GL_REPEAT;
    sampler.mMagFilter = GL_LINEAR;
    sampler.mMinFilter = levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    // The fourth byte of X8R8G8B8 has no meaning, so sampling reads alpha as one whatever the byte
    // holds.
    if (format == D3DFMT_X8R8G8B8)
        mGL.TexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    const GLFormat gl = FormatOf(format);
    // Storage for every level, so that a render target is complete at once.
    for (uint32_t face = 0; face < (cube ? 6u : 1u); ++face)
    {
        // OpenGL numbers the cube faces consecutively in Direct3D's order, positive X, negative X,
        // then Y and Z, so the face index can simply be added.
        const GLenum image = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (uint32_t level = 0; level < levels; ++level)
        {
            // Each level halves the size but never drops below one pixel. A 256x64 texture has a
            // level 7 of 2x1, since 64 >> 7 is 0 and is raised to 1.
            const GLsizei w = GLsizei(std::max(1u, width >> level));
            const GLsizei h = GLsizei(std::max(1u, height >> level));
            if (gl.mCompressed)
            {
                // OpenGL refuses a compressed image whose byte count does not fit its size and
                // format, so the count is worked out for each level, small ones included.
                const GLsizei bytes = GLsizei(FormatRowBytes(format, w) * FormatRows(format, h));
                std::vector<uint8_t> zero(size_t(bytes), 0);
                mGL.CompressedTexImage2D(image, GLint(level), GLenum(gl.mInternal), w, h, 0, bytes, zero.data());
            }
            else
            {
                mGL.TexImage2D(image, GLint(level), gl.mInternal, w, h, 0, gl.mLayout, gl.mType, nullptr);
            }
        }
    }
    return texture;
}

// Replaces a whole level. The image must have that level's size and the format the texture was
// created with. A negative face means a plain 2D texture, and 0 to 5 a face of a cube. The binding
// on the active unit is changed, and recorded, on the way.
void D3D9GL::UploadLevel(uint32_t texture, uint32_t level, const D3D9Image& image, int face)
{
    // The rows are copied one by one: the pitch may pad each.
    const uint32_t rowBytes = FormatRowBytes(image.mFormat, image.mWidth);
    const uint32_t rows = FormatRows(image.mFormat, image.mHeight);
    std::vector<uint8_t> tight(size_t(rowBytes) * rows);
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(tight.data() + size_t(row) * rowBytes, image.mBits.data() + size_t(row) * image.mPitch,
                    rowBytes);
    const GLFormat gl = FormatOf(image.mFormat);
    BindOnActiveUnit(texture, face >= 0);
    const GLenum target = face < 0 ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face);
    if (gl.mCompressed)
        mGL.CompressedTexSubImage2D(target, GLint(level), 0, 0, GLsizei(image.mWidth), GLsizei(image.mHeight),
                                  GLenum(gl.mInternal), GLsizei(tight.size()), tight.data());
    else
        mGL.TexSubImage2D(target, GLint(level), 0, 0, GLsizei(image.mWidth), GLsizei(image.mHeight), gl.mLayout,
                        gl.mType, tight.data());
}

// The bindings are cleared from the record because a later texture with the same name would
// otherwise look already bound, and BindTexture would skip the call it needs.
void D3D9GL::DeleteTexture(uint32_t texture)
{
    mGL.DeleteTextures(1, &texture);
    // OpenGL unbinds it everywhere, and may give its name out again.
    for (uint32_t stage = 0; stage < kStages; ++stage)
    {
        if (mBound2D[stage] == texture)
            mBound2D[stage] = 0;
        if (mBoundCube[stage] == texture)
            mBoundCube[stage] = 0;
    }
    if (texture < mSamplers.size())
        mSamplers[texture].mKnown = false;
}

// Depth and stencil share one renderbuffer, which lets BindTarget attach both with a single call.
// The caller owns the name and gives it to DeleteRenderbuffer.
uint32_t D3D9GL::CreateDepthStencil(uint32_t width, uint32_t height)
{
    GLuint renderbuffer = 0;
    mGL.GenRenderbuffers(1, &renderbuffer);
    mGL.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    mGL.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    return renderbuffer;
}

void D3D9GL::DeleteRenderbuffer(uint32_t renderbuffer)
{
    mGL.DeleteRenderbuffers(1, &renderbuffer);
    // A framebuffer not bound keeps what it had attached, and the name may be
    // given out again: what each holds is unknown now.
    for (uint32_t& attached : mDepthAttached)
        if (attached == renderbuffer)
            attached = kUnknown;
}

// Wraps level 0 of a 2D texture as a colour target. The new framebuffer is left bound for both
// drawing and reading, but mIntoTarget is not touched: BindTarget has to be called before drawing
// into it.
uint32_t D3D9GL::CreateFramebuffer(uint32_t texture)
{
    GLuint framebuffer = 0;
    mGL.GenFramebuffers(1, &framebuffer);
    BindFramebuffer(framebuffer);
    mGL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // A new framebuffer has no depth surface. Writing 0 also clears what an earlier framebuffer of
    // the same name had left in the record.
    DepthAttachedTo(framebuffer) = 0;
    return framebuffer;
}

void D3D9GL::DeleteFramebuffer(uint32_t framebuffer)
{
    mGL.DeleteFramebuffers(1, &framebuffer);
    // OpenGL binds the default framebuffer in place of a deleted one.
    if (mDrawFramebuffer == framebuffer)
        mDrawFramebuffer = 0;
    if (mReadFramebuffer == framebuffer)
        mReadFramebuffer = 0;
}

// Binds for drawing and reading together. Both records are compared because ReadPixels can move
// the read binding alone.
void D3D9GL::BindFramebuffer(uint32_t framebuffer)
{
    if (mDrawFramebuffer == framebuffer && mReadFramebuffer == framebuffer)
        return;
    mGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    mDrawFramebuffer = mReadFramebuffer = framebuffer;
}

// The list is indexed by framebuffer name and grows on demand. New entries are kUnknown, so the
// first comparison in BindTarget leads to a real attach. The reference holds only until the next
// call that grows the list.
uint32_t& D3D9GL::DepthAttachedTo(uint32_t framebuffer)
{
    if (framebuffer >= mDepthAttached.size())
        mDepthAttached.resize(size_t(framebuffer) + 1, kUnknown);
    return mDepthAttached[framebuffer];
}

// Framebuffer 0 is the back buffer, and a depthStencil of 0 detaches the depth surface. Call this
// before SetViewport and ApplyRenderStates, since the row order, the vertical flip and the front
// face depend on mIntoTarget. After a switch between target and back buffer both must run again.
void D3D9GL::BindTarget(uint32_t framebuffer, uint32_t depthStencil)
{
    // Reads follow draws, so that the back buffer is read once it is drawn.
    BindFramebuffer(framebuffer);
    mIntoTarget = framebuffer != 0;
    // The depth surface is a renderbuffer of our own; the back buffer draws
    // with the window's own depth and stencil.
    if (framebuffer == 0)
        return;
    uint32_t& attached = DepthAttachedTo(framebuffer);
    if (attached == depthStencil)
        return;
    mGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    attached = depthStencil;
}

// Fills the image from the framebuffer's lower left corner in OpenGL's terms. The image is left as
// it was for compressed formats and for a back buffer whose window is gone.
void D3D9GL::ReadPixels(uint32_t framebuffer, D3D9Image& image)
{
    const GLFormat gl = FormatOf(image.mFormat);
    if (gl.mCompressed)
        return;
    const uint32_t rowBytes = FormatRowBytes(image.mFormat, image.mWidth);
    std::vector<uint8_t> pixels(size_t(rowBytes) * image.mHeight);
    // Only the read binding moves, so draws still go where BindTarget sent them. The next
    // BindFramebuffer sees the difference and brings the two together again.
    if (mReadFramebuffer != framebuffer)
    {
        mGL.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        mReadFramebuffer = framebuffer;
    }
    if (framebuffer == 0 && !WindowTakesDrawing())
        return;
    mGL.ReadPixels(0, 0, GLsizei(image.mWidth), GLsizei(image.mHeight), gl.mLayout, gl.mType, pixels.data());
    // A target's first row is its top one; the back buffer's is its bottom.
    for (uint32_t row = 0; row < image.mHeight; ++row)
    {
        // With an image 480 rows high, row 0 of the back buffer's picture comes from row 479 of
        // the pixels read, and row 479 from row 0.
        const uint32_t from = framebuffer != 0 ? row : image.mHeight - 1 - row;
        std::memcpy(image.mBits.data() + size_t(row) * image.mPitch, pixels.data() + size_t(from) * rowBytes,
                    rowBytes);
    }
}

// ---- Buffers ----

uint32_t D3D9GL::CreateBuffer(bool indices, size_t bytes)
{
    const GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    GLuint buffer = 0;
    mGL.GenBuffers(1, &buffer);
    BindBuffer(target, buffer);
    mGL.BufferData(target, GLsizeiptr(bytes), nullptr, GL_DYNAMIC_DRAW);
    return buffer;
}

// The range from offset to offset + bytes must lie inside the size given to CreateBuffer, as
// BufferSubData cannot enlarge a buffer.
void D3D9GL::UploadBuffer(uint32_t buffer, bool indices, size_t offset, size_t bytes, const void* data)
{
    const GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    BindBuffer(target, buffer);
    mGL.BufferSubData(target, GLintptr(offset), GLsizeiptr(bytes), data);
}

void D3D9GL::DeleteBuffer(uint32_t buffer, bool)
{
    mGL.DeleteBuffers(1, &buffer);
    // OpenGL takes the name back from every binding, attribute arrays too.
    if (mArrayBuffer == buffer)
        mArrayBuffer = 0;
    if (mElementBuffer == buffer)
        mElementBuffer = 0;
    // A pointer still recorded under the old name would equal one wanted for a new buffer given
    // the same name, and BindStreams would skip setting it.
    for (AttributePointer& pointer : mPointers)
        if (pointer.mBuffer == buffer)
            pointer = AttributePointer();
}

void D3D9GL::BindBuffer(GLenum target, uint32_t buffer)
{
    uint32_t& bound = target == GL_ELEMENT_ARRAY_BUFFER ? mElementBuffer : mArrayBuffer;
    if (bound == buffer)
        return;
    mGL.BindBuffer(target, buffer);
    bound = buffer;
}

// ---- State and drawing ----

void D3D9GL::SetViewport(const D3DVIEWPORT9& viewport, uint32_t targetHeight)
{
    // Direct3D counts rows from the top, as a target stores them; the back
    // buffer's rows run from the bottom.
    const int32_t first = mIntoTarget ? int32_t(viewport.Y) : int32_t(targetHeight - viewport.Y - viewport.Height);
    const int32_t box[4] = {int32_t(viewport.X), first, int32_t(viewport.Width), int32_t(viewport.Height)};
    // Draws and clears cover the viewport only: the scissor box is the same.
    if (!mViewportKnown || std::memcmp(box, mViewport, sizeof(box)) != 0)
    {
        mGL.Viewport(box[0], box[1], box[2], box[3]);
        mGL.Scissor(box[0], box[1], box[2], box[3]);
        std::memcpy(mViewport, box, sizeof(box));
        mViewportKnown = true;
    }
    if (mDepthRange[0] != viewport.MinZ || mDepthRange[1] != viewport.MaxZ)
    {
        mGL.DepthRange(viewport.MinZ, viewport.MaxZ);
        mDepthRange[0] = viewport.MinZ;
        mDepthRange[1] = viewport.MaxZ;
    }
    // Direct3D's pixel centres lie on integer coordinates, half a pixel up
    // and left of OpenGL's: the picture moves half a pixel right and down,
    // less a sixty-fourth, so that an edge through a centre leaves the pixel
    // to the shape on its left or above as Direct3D does, however OpenGL
    // would break the tie (a whole-screen quad then fills the top row).
    constexpr float kShift = 0.5f - 1.0f / 64.0f;
    // Clip space is 2 units across, so one pixel is 2 / Width. At 640 pixels the shift is 0.96875
    // / 640, about 0.0015. The vertical shift is negative because clip space points up while the
    // picture moves down.
    mPixelShift[0] = 2.0f * kShift / float(viewport.Width);
    mPixelShift[1] = -2.0f * kShift / float(viewport.Height);
    // The third value is the vertical direction: -1 for a target, whose first row is the top one,
    // and 1 for the back buffer.
    mPixelShift[2] = mIntoTarget ? -1.0f : 1.0f;
}

// OpenGL's clear obeys the write masks and the scissor box. The masks are therefore opened for the
// channels being cleared, and SetViewport must already have set the area.
void D3D9GL::Clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    // A clear writes every channel it clears; the next draw sets the write
    // masks its own states ask for.
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        SetColourMask(0xF);
        if (mClearColour != colour)
        {
            // The colour is packed as alpha, red, green, blue from the high byte down: 0x80FF0000
            // becomes red 1.0, green 0, blue 0 and alpha 128 / 255, about 0.5.
            mGL.ClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
            mClearColour = colour;
        }
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER)
    {
        SetDepthMask(true);
        if (mClearDepth != z)
        {
            mGL.ClearDepth(z);
            mClearDepth = z;
        }
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL)
    {
        if (mStencilMask != 0xFF)
        {
            mGL.StencilMask(0xFF);
            mStencilMask = 0xFF;
        }
        if (mClearStencil != stencil)
        {
            mGL.ClearStencil(GLint(stencil));
            mClearStencil = stencil;
        }
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!mIntoTarget && !WindowTakesDrawing())
        return;
    mGL.Clear(mask);
}

// Bits 1, 2, 4 and 8 stand for red, green, blue and alpha, so 7 writes colour and leaves alpha
// alone.
void D3D9GL::SetColourMask(DWORD channels)
{
    if (mColourMask == channels)
        return;
    mGL.ColorMask((channels & 1) != 0, (channels & 2) != 0, (channels & 4) != 0, (channels & 8) != 0);
    mColourMask = channels;
}

void D3D9GL::SetDepthMask(bool write)
{
    if (mDepthMask == write)
        return;
    mGL.DepthMask(write ? GL_TRUE : GL_FALSE);
    mDepthMask = write;
}

// Compares the wanted states with those of the previous call and sends only the differences. The
// array is indexed by D3DRENDERSTATETYPE and must be at least as long as mApplied, because all of
// it is copied at the end.
void D3D9GL::ApplyRenderStates(const DWORD* states)
{
    // Until the first call has finished mApplied holds nothing usable, so every state counts as
    // changed.
    const auto changed = [&](D3DRENDERSTATETYPE state) { return !mAppliedKnown || mApplied[state] != states[state]; };
    if (changed(D3DRS_ZENABLE))
        SetCap(GL_DEPTH_TEST, states[D3DRS_ZENABLE] != D3DZB_FALSE);
    // The write masks are compared with what the context holds: a clear
    // sets them too.
    SetDepthMask(states[D3DRS_ZWRITEENABLE] != FALSE);
    if (changed(D3DRS_ZFUNC))
        mGL.DepthFunc(CompareOf(states[D3DRS_ZFUNC]));
    if (changed(D3DRS_ALPHABLENDENABLE))
        SetCap(GL_BLEND, states[D3DRS_ALPHABLENDENABLE] != FALSE);
    if (changed(D3DRS_SRCBLEND) || changed(D3DRS_DESTBLEND))
        mGL.BlendFunc(BlendOf(states[D3DRS_SRCBLEND]), BlendOf(states[D3DRS_DESTBLEND]));
    SetColourMask(states[D3DRS_COLORWRITEENABLE] & 0xF);
    if (changed(D3DRS_FILLMODE))
    {
        const DWORD fill = states[D3DRS_FILLMODE];
        mGL.PolygonMode(GL_FRONT_AND_BACK,
                      fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    }
    // The culled winding is the one seen on the screen; a target, drawn
    // upside down, sees each the other way round. Without culling the
    // winding matters to nothing.
    const DWORD cull = states[D3DRS_CULLMODE];
    if (changed(D3DRS_CULLMODE))
        SetCap(GL_CULL_FACE, cull != D3DCULL_NONE);
    // This is worked out on every call, not just when the cull mode changes, because a change of
    // target flips it too. Culling counter-clockwise makes clockwise the front on the back buffer
    // and counter-clockwise the front in a target.
    const GLenum front = (cull == D3DCULL_CW) != mIntoTarget ? GL_CCW : GL_CW;
    if (cull != D3DCULL_NONE && front != mFrontFace)
    {
        mGL.FrontFace(front);
        mFrontFace = front;
    }
    if (changed(D3DRS_ALPHATESTENABLE))
        SetCap(GL_ALPHA_TEST, states[D3DRS_ALPHATESTENABLE] != FALSE);
    // The reference is a byte in Direct3D and a fraction in OpenGL: 128 becomes 128 / 255, about
    // 0.502.
    if (changed(D3DRS_ALPHAFUNC) || changed(D3DRS_ALPHAREF))
        mGL.AlphaFunc(CompareOf(states[D3DRS_ALPHAFUNC]), float(states[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    if (changed(D3DRS_DEPTHBIAS))
    {
        // The state's DWORD carries the bits of a float, so they are copied, not converted as a
        // number.
        float bias = 0.0f;
        std::memcpy(&bias, &states[D3DRS_DEPTHBIAS], sizeof(bias));
        SetCap(GL_POLYGON_OFFSET_FILL, bias != 0.0f);
        // Without the offset its units matter to nothing.
        if (bias != 0.0f && bias != mDepthBias)
        {
            // Direct3D's bias is a distance in the 0 to 1 depth range, while OpenGL counts in
            // smallest depth steps. With 24 bits there are 16777215 steps, so a bias of 0.0001
            // becomes about 1678 units.
            mGL.PolygonOffset(0.0f, bias * 16777215.0f);
            mDepthBias = bias;
        }
    }
    std::memcpy(mApplied, states, sizeof(mApplied));
    mAppliedKnown = true;
}

// Gives each vertex usage a fixed attribute slot, which a shader program's inputs must match.
// Colours take 4 and 5 and texture coordinates 8 to 15, so TEXCOORD3 is slot 11. The result is -1
// for a usage or index without a slot.
int32_t D3D9GL::AttributeLocation(BYTE usage, BYTE usageIndex)
{
    switch (usage)
    {
    case D3DDECLUSAGE_POSITION:
        return usageIndex == 0 ? 0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return usageIndex == 0 ? 1 : -1;
    case D3DDECLUSAGE_BLENDINDICES:
        return usageIndex == 0 ? 2 : -1;
    case D3DDECLUSAGE_NORMAL:
        return usageIndex == 0 ? 3 : -1;
    case D3DDECLUSAGE_COLOR:
        return usageIndex < 2 ? 4 + usageIndex : -1;
    case D3DDECLUSAGE_TANGENT:
        return usageIndex == 0 ? 6 : -1;
    case D3DDECLUSAGE_BINORMAL:
        return usageIndex == 0 ? 7 : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return usageIndex < 8 ? 8 + usageIndex : -1;
    default:
        return -1;
    }
}

// Points the attribute slots at the streams and disables those this declaration does not feed. An
// element without a slot, a buffer or a known type is passed over.
void D3D9GL::BindStreams(const D3D9VertexDeclaration& declaration, const D3D9Stream* streams, int baseVertex)
{
    uint32_t enabled = 0;
    for (const D3DVERTEXELEMENT9& element : declaration.mElements)
    {
        const int32_t location = AttributeLocation(element.Usage, element.UsageIndex);
        const D3D9Stream& stream = streams[element.Stream];
        if (location < 0 || !stream.mBuffer)
            continue;
        AttributePointer wanted;
        wanted.mBuffer = stream.mBuffer->mData.mGLBuffer;
        // The base vertex is folded into the byte offset, as the draw calls here take none. With
        // stream offset 0, element offset 12, stride 32 and base vertex 100 the pointer starts at
        // byte 3212. A negative base wraps round in unsigned arithmetic and still gives the right
        // sum if the total is not negative.
        wanted.mOffset =
            uintptr_t(stream.mOffset) + uintptr_t(element.Offset) + uintptr_t(int64_t(baseVertex) * stream.mStride);
        wanted.mStride = GLsizei(stream.mStride);
        switch (element.Type)
        {
        case D3DDECLTYPE_FLOAT1:
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_FLOAT3:
        case D3DDECLTYPE_FLOAT4:
            // D3DDECLTYPE_FLOAT1 to FLOAT4 are numbered 0 to 3, so adding one gives the component
            // count.
            wanted.mSize = element.Type + 1;
            wanted.mType = GL_FLOAT;
            break;
        case D3DDECLTYPE_D3DCOLOR:
            // Blue, green, red, alpha bytes in memory, read as red to alpha.
            wanted.mSize = GL_BGRA;
            wanted.mType = GL_UNSIGNED_BYTE;
            wanted.mNormalised = GL_TRUE;
            break;
        case D3DDECLTYPE_UBYTE4:
            wanted.mSize = 4;
            wanted.mType = GL_UNSIGNED_BYTE;
            break;
        case D3DDECLTYPE_UBYTE4N:
            wanted.mSize = 4;
            wanted.mType = GL_UNSIGNED_BYTE;
            wanted.mNormalised = GL_TRUE;
            break;
        default:
            continue;
        }
        const auto index = GLuint(location);
        if (!(mPointers[index] == wanted))
        {
            // VertexAttribPointer takes its buffer from the array binding at the time of the call,
            // so the bind must come first.
            BindBuffer(GL_ARRAY_BUFFER, wanted.mBuffer);
            mGL.VertexAttribPointer(index, wanted.mSize, wanted.mType, wanted.mNormalised, wanted.mStride,
                                    reinterpret_cast<const void*>(wanted.mOffset));
            mPointers[index] = wanted;
        }
        if (!(mEnabledAttributes & (1u << location)))
            mGL.EnableVertexAttribArray(index);
        enabled |= 1u << location;
    }
    // If slots 0, 3 and 8 were on and this declaration feeds only 0 and 8, slot 3 is switched off.
    // Left on, it would still be fetched from its old buffer.
    for (uint32_t location = 0; location < kAttributes; ++location)
        if ((mEnabledAttributes & ~enabled) & (1u << location))
            mGL.DisableVertexAttribArray(location);
    mEnabledAttributes = enabled;
}

void D3D9GL::SelectUnit(uint32_t stage)
{
    if (mActiveUnit == stage)
        return;
    mGL.ActiveTexture(GL_TEXTURE0 + stage);
    mActiveUnit = stage;
}

// Each unit holds a 2D and a cube binding side by side, hence the two records. A caller to whom
// the unit matters must call SelectUnit first.
void D3D9GL::BindOnActiveUnit(uint32_t texture, bool cube)
{
    uint32_t& bound = (cube ? mBoundCube : mBound2D)[mActiveUnit];
    if (bound == texture)
        return;
    mGL.BindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, texture);
    bound = texture;
}

D3D9GL::Sampler& D3D9GL::SamplerOf(uint32_t texture)
{
    if (texture >= mSamplers.size())
        mSamplers.resize(size_t(texture) + 1);
    return mSamplers[texture];
}

// A stage past kStages is ignored. When the texture is already bound there, the active unit is
// left as it is.
void D3D9GL::BindTexture(uint32_t stage, uint32_t texture, bool cube)
{
    if (stage >= kStages || (cube ? mBoundCube : mBound2D)[stage] == texture)
        return;
    SelectUnit(stage);
    BindOnActiveUnit(texture, cube);
}

// Direct3D keeps these states per stage, but here they are written into the texture object, so the
// record is kept per texture. The stage must be below kStages, because it becomes the active unit
// that indexes the binding records.
void D3D9GL::ApplySamplerStates(uint32_t stage, uint32_t texture, const DWORD* states, bool hasMips, bool cube)
{
    Sampler wanted;
    wanted.mKnown = true;
    wanted.mWrapS = AddressOf(states[D3DSAMP_ADDRESSU]);
    wanted.mWrapT = AddressOf(states[D3DSAMP_ADDRESSV]);
    wanted.mBorder = states[D3DSAMP_BORDERCOLOR];
    wanted.mMagFilter = states[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
    const bool nearest = states[D3DSAMP_MINFILTER] == D3DTEXF_POINT;
    // A texture without mip levels is treated as having no mip filter, so the minifying filter
    // never asks for levels that are not there.
    const DWORD mip = hasMips ? states[D3DSAMP_MIPFILTER] : D3DTEXF_NONE;
    wanted.mMinFilter = nearest ? GL_NEAREST : GL_LINEAR;
    if (mip == D3DTEXF_POINT)
        wanted.mMinFilter = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    else if (mip != D3DTEXF_NONE)
        wanted.mMinFilter = nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;

    // The reference stays good to the end, as nothing called below can resize mSamplers.
    Sampler& held = SamplerOf(texture);
    if (held == wanted)
        return;
    // A parameter goes to the texture bound on the active unit.
    SelectUnit(stage);
    BindOnActiveUnit(texture, cube);
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const bool known = held.mKnown;
    if (!known || held.mWrapS != wanted.mWrapS)
        mGL.TexParameteri(target, GL_TEXTURE_WRAP_S, wanted.mWrapS);
    if (!known || held.mWrapT != wanted.mWrapT)
        mGL.TexParameteri(target, GL_TEXTURE_WRAP_T, wanted.mWrapT);
    if (!known || held.mBorder != wanted.mBorder)
    {
        const DWORD border = wanted.mBorder;
        const float rgba[4] = {float((border >> 16) & 0xFF) / 255.0f, float((border >> 8) & 0xFF) / 255.0f,
                               float(border & 0xFF) / 255.0f, float(border >> 24) / 255.0f};
        mGL.TexParameterfv(target, GL_TEXTURE_BORDER_COLOR, rgba);
    }
    if (!known || held.mMagFilter != wanted.mMagFilter)
        mGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, wanted.mMagFilter);
    if (!known || held.mMinFilter != wanted.mMinFilter)
        mGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, wanted.mMinFilter);
    held = wanted;
}

// Works for 2D textures only. The smaller levels are rebuilt from level 0, down to the last level
// set in CreateTexture.
void D3D9GL::GenerateMipmaps(uint32_t texture)
{
    BindOnActiveUnit(texture, false);
    mGL.GenerateMipmap(GL_TEXTURE_2D);
}

// The count is in vertices, not primitives: two separate triangles need 6. The shift is sent
// before every draw, so SetViewport must have run for the current target.
void D3D9GL::DrawArrays(D3DPRIMITIVETYPE type, uint32_t first, uint32_t count)
{
    if (!mIntoTarget && !WindowTakesDrawing())
        return;
    D3DXProgram::SendShift(mPixelShift);
    mGL.DrawArrays(PrimitiveOf(type), GLint(first), GLsizei(count));
}

void D3D9GL::DrawIndexed(D3DPRIMITIVETYPE type, uint32_t indexBuffer, uint32_t firstIndex, uint32_t count)
{
    if (!mIntoTarget && !WindowTakesDrawing())
        return;
    D3DXProgram::SendShift(mPixelShift);
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Indices are 16 bits wide, and OpenGL wants a byte offset into the bound index buffer: a
    // first index of 30 becomes byte 60.
    mGL.DrawElements(PrimitiveOf(type), GLsizei(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(uintptr_t(firstIndex) * 2));
}

// The fence is signalled once the commands issued before it have finished. The caller owns it and
// must pass it to DeleteFence.
void* D3D9GL::InsertFence()
{
    return mGL.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Asks without waiting, as the timeout is 0. With flush set, queued commands are sent on their
// way, without which a fence still in the queue might never be reached. A failed wait counts as
// done, so that a caller polling in a loop does not spin for ever.
bool D3D9GL::IsFenceDone(void* fence, bool flush)
{
    const GLenum state = mGL.ClientWaitSync(static_cast<GLsync>(fence), flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED || state == GL_WAIT_FAILED;
}

void D3D9GL::DeleteFence(void* fence)
{
    mGL.DeleteSync(static_cast<GLsync>(fence));
}
