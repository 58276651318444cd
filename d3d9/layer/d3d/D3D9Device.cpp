// Our Direct3D 9 device: the state its calls leave, its resources, scenes,
// presentation, loss and reset; drawing goes to its OpenGL side when it has
// one, and every call to its recorder when it has one.

#include "d3d9/layer/d3d/D3D9GL.h"
#include "d3d9/layer/d3d/D3D9Internal.h"
#include "d3d9/layer/d3d/D3D9Layer.h"

#include <algorithm>

namespace
{
// Rebinds a counted slot. The new object is counted before the old one is let go, so binding the
// same object again is harmless: a count of 1 goes to 2 and back to 1, where the other order would
// pass through 0 and could destroy it. Null for object just empties the slot.
template <class Object>
void Hold(Object*& slot, Object* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    // Written last, after the Release, so the slot ends with the new object even if the old one's
    // end has cleared the slot meanwhile.
    slot = object;
}

// Works in 64 bits because the index range check builds on it: 2,000,000,000 triangles give
// 6,000,000,000 vertices, which would wrap in 32 bits and look small enough.
uint64_t VertexCount(D3DPRIMITIVETYPE type, uint64_t primitives)
{
    return type == D3DPT_TRIANGLELIST ? primitives * 3 : type == D3DPT_LINELIST ? primitives * 2 : primitives;
}

// Direct3D 9 refuses a dynamic buffer in the managed pool: a buffer written
// every frame lives in the default pool, which a reset does not keep.
bool BufferPoolFits(DWORD usage, D3DPOOL pool)
{
    return !((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED);
}

// The base interface carries no name, so GetType decides which concrete class to cast to. A
// texture from elsewhere than this layer would make the cast invalid.
std::string TextureName(IDirect3DBaseTexture9* texture)
{
    if (!texture)
        return "null";
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
        return static_cast<D3D9CubeTexture*>(texture)->mName;
    return static_cast<D3D9Texture*>(texture)->mName;
}
} // namespace

D3D9Device::D3D9Device(const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& parameters, std::unique_ptr<D3D9GL> gl,
                       D3D9Recorder* recorder)
    : mCaps(caps), mParameters(parameters), mGL(std::move(gl)), mRecorder(recorder)
{
    // Recorded ahead of ResetState, so the creation line comes before anything that making the
    // back buffer may record.
    Record([&] {
        return "CreateDevice(" + RecordNumber(parameters.BackBufferWidth) + ", " +
               RecordNumber(parameters.BackBufferHeight) + ", " + RecordNumber(parameters.PresentationInterval) + ")";
    });
    ResetState();
}

D3D9Device::~D3D9Device()
{
    // Has to come before the back buffer is dropped, since mTarget usually points at it and would
    // otherwise be released after its object is gone.
    ReleaseBindings();
    // The resources still alive point back at a device that is going: only a
    // leak (each holds a reference) lets that happen, and then this never runs.
    mBackBuffer.reset();
}

// Puts the device into its starting state, for the constructor and for a successful Reset. It
// leaves textures, streams, declaration, indices and depth-stencil alone, so after earlier use
// ReleaseBindings must have run first.
void D3D9Device::ResetState()
{
    // The assignment destroys the previous back buffer. Nobody may still hold a reference to it,
    // which Reset checks before coming here.
    mBackBuffer = std::make_unique<D3D9Surface>(this, D3D9Surface::Kind::kBackBuffer, mParameters.BackBufferFormat,
                                                mParameters.BackBufferWidth, mParameters.BackBufferHeight,
                                                D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    Hold(mTarget, mBackBuffer.get());
    // States not named below start at 0, which leaves alpha test and alpha blending off and the
    // alpha reference at 0.
    std::fill(std::begin(mRenderStates), std::end(mRenderStates), 0);
    mRenderStates[D3DRS_ZENABLE] = mParameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    mRenderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    mRenderStates[D3DRS_ZWRITEENABLE] = TRUE;
    mRenderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    mRenderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    mRenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    mRenderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    mRenderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    mRenderStates[D3DRS_LIGHTING] = TRUE;
    // One bit for each of red, green, blue and alpha: all four channels are written.
    mRenderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    for (DWORD(&sampler)[8] : mSamplerStates)
    {
        std::fill(std::begin(sampler), std::end(sampler), 0);
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    mViewport = {0, 0, mParameters.BackBufferWidth, mParameters.BackBufferHeight, 0.0f, 1.0f};
    mInScene = false;
    // Makes the first clear or draw bind the target and viewport on the OpenGL side.
    mTargetsDirty = true;
}

// Gives back each reference the device holds through a binding. The back buffer itself stays, as
// mBackBuffer owns it apart from the counted references. Render and sampler states are not
// touched.
void D3D9Device::ReleaseBindings()
{
    // The type is spelled out because it cannot be deduced from nullptr.
    Hold<D3D9Surface>(mTarget, nullptr);
    Hold<D3D9Surface>(mDepthStencil, nullptr);
    for (IDirect3DBaseTexture9*& texture : mTextures)
        Hold<IDirect3DBaseTexture9>(texture, nullptr);
    for (D3D9Stream& stream : mStreams)
    {
        // Released before the struct is overwritten; the other order would lose the pointer and
        // leak its reference.
        Hold<D3D9VertexBuffer>(stream.mBuffer, nullptr);
        stream = D3D9Stream{};
    }
    Hold<D3D9VertexDeclaration>(mDeclaration, nullptr);
    Hold<D3D9IndexBuffer>(mIndices, nullptr);
}

// ---- The layer's own ----

void D3D9Device::AppendRecord(std::string line) const
{
    // Needs a recorder, as the pointer is used without a test. The method can be const because the
    // list belongs to the recorder and not to the device.
    mRecorder->mCalls.push_back(std::move(line));
}

// Numbers objects separately for each kind: the first of a kind gets #1, the next #2, whatever
// other kinds were made in between. Counters do not go back when an object dies, so a name in the
// record stays unique for the device.
std::string D3D9Device::NextName(const char* kind)
{
    for (auto& [name, count] : mNameCounters)
        if (name == kind)
            return name + "#" + RecordNumber(++count);
    mNameCounters.emplace_back(kind, 1);
    return std::string(kind) + "#1";
}

// Takes the resource out of the list that CountLive reads; one that isn't listed changes nothing.
// A resource left in the list after its end would be a dangling pointer there.
void D3D9Device::Untrack(D3D9Tracked* resource)
{
    mResources.erase(std::remove(mResources.begin(), mResources.end(), resource), mResources.end());
}

// Reset refuses to go on while this is above zero for the default pool.
int D3D9Device::CountLive(D3DPOOL pool) const
{
    return int(std::count_if(mResources.begin(), mResources.end(),
                             [pool](const D3D9Tracked* resource) { return resource->mPool == pool; }));
}

// With lostChecks 2, TestCooperativeLevel answers D3DERR_DEVICELOST twice and then
// D3DERR_DEVICENOTRESET until a Reset succeeds. Zero or a negative number allows the reset at
// once.
void D3D9Device::SimulateLoss(int lostChecks)
{
    mLost = true;
    mLostChecks = std::max(0, lostChecks);
}

// Empties the slots without a Release, unlike Hold. That fits a surface that is already going;
// used on a live one it would leave the binding's reference behind.
void D3D9Device::ForgetSurface(const D3D9Surface* surface)
{
    if (mTarget == surface)
        mTarget = nullptr;
    if (mDepthStencil == surface)
        mDepthStencil = nullptr;
}

void D3D9Device::ForgetTexture(const IDirect3DBaseTexture9* texture)
{
    // Goes through all the stages without stopping at a match, because one texture may be bound to
    // several.
    for (IDirect3DBaseTexture9*& bound : mTextures)
        if (bound == texture)
            bound = nullptr;
}

// ---- Presentation, loss and reset ----

HRESULT D3D9Device::TestCooperativeLevel()
{
    Record([&] { return "TestCooperativeLevel()"; });
    if (!mLost)
        return D3D_OK;
    // The asking itself moves the simulated loss on: each call uses up one check, so a program
    // that doesn't poll stays lost.
    if (mLostChecks > 0)
    {
        --mLostChecks;
        return D3DERR_DEVICELOST;
    }
    return D3DERR_DEVICENOTRESET;
}

// Checks first, then releases the bindings, then looks for references the program still holds, and
// takes over the new parameters last. A refusal thus keeps the old parameters and back buffer, and
// a lost device stays lost.
HRESULT D3D9Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    Record([&] {
        return "Reset(" + RecordNumber(parameters->BackBufferWidth) + ", " +
               RecordNumber(parameters->BackBufferHeight) + ", " + RecordNumber(parameters->PresentationInterval) + ")";
    });
    // A reset that comes too early doesn't use up a check; TestCooperativeLevel does that.
    if (mLost && mLostChecks > 0)
        return D3DERR_DEVICELOST;
    if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    // What the device itself holds goes; what the program still holds of the
    // default pool would not survive, so the reset is refused.
    ReleaseBindings();
    if (CountLive(D3DPOOL_DEFAULT) > 0)
    {
        // Just the target is bound again. Depth-stencil, textures, streams, declaration and
        // indices were released above and stay unbound after a refused reset.
        Hold(mTarget, mBackBuffer.get());
        return D3DERR_INVALIDCALL;
    }
    // Release returns the count that is left, so the pair reads the count without changing it. The
    // device's own binding is already gone, so anything above zero is a reference the program got,
    // for instance from GetRenderTarget.
    mBackBuffer->AddRef();
    if (mBackBuffer->Release() > 0)
    {
        Hold(mTarget, mBackBuffer.get());
        return D3DERR_INVALIDCALL;
    }
    // Stored before ResetState, which takes the back buffer's size and format and the viewport
    // from them.
    mParameters = *parameters;
    mLost = false;
    ResetState();
    return D3D_OK;
}

HRESULT D3D9Device::Present(const RECT*, const RECT*, HWND, const RGNDATA*)
{
    Record([&] { return "Present()"; });
    // Loss is reported before the scene check, so a program caught inside a scene still learns
    // that the device is lost.
    if (mLost)
        return D3DERR_DEVICELOST;
    // EndScene has to come before presenting.
    if (mInScene)
        return D3DERR_INVALIDCALL;
    // Without an OpenGL side there is nothing to show, yet the call succeeds and a recorded run
    // goes on the same way.
    if (mGL)
        mGL->Present(mParameters.PresentationInterval);
    return D3D_OK;
}

HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = mCaps;
    return D3D_OK;
}

// ---- Creation ----

HRESULT D3D9Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** out, HANDLE*)
{
    Record([&] {
        return "CreateTexture(" + RecordNumber(width) + ", " + RecordNumber(height) + ", " + RecordNumber(levels) +
               ", " + RecordNumber(usage) + ", " + RecordNumber(format) + ", " + RecordNumber(pool) + ")";
    });
    if (!out || width == 0 || height == 0 || width > mCaps.MaxTextureWidth || height > mCaps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Render targets live in the default pool, so the program has to release them before a reset.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Counts the levels down to 1 x 1 from the larger side: 256 x 64 halves eight times, so the
    // chain is 9. A request for 0 or 12 levels then becomes 9, and one for 3 stays 3.
    uint32_t chain = 1;
    for (uint32_t size = std::max(width, height); size > 1; size /= 2)
        ++chain;
    // An automatically made chain shows one level to the program.
    if (usage & D3DUSAGE_AUTOGENMIPMAP)
        levels = 1;
    else if (levels == 0 || levels > chain)
        levels = chain;
    auto* texture = new D3D9Texture(this, width, height, levels, usage, format, pool);
    // A second line gives the new object's name, so that later calls in the record can be matched
    // to this creation.
    Record([&] { return "= " + texture->mName; });
    *out = texture;
    return D3D_OK;
}

// Cube textures are for loaded images here: render target and automatic mipmap usage are refused,
// and so is the default pool. As a result no cube texture stands in the way of a reset.
HRESULT D3D9Device::CreateCubeTexture(UINT size, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** out, HANDLE*)
{
    Record([&] {
        return "CreateCubeTexture(" + RecordNumber(size) + ", " + RecordNumber(levels) + ", " + RecordNumber(usage) +
               ", " + RecordNumber(format) + ", " + RecordNumber(pool) + ")";
    });
    if (!out || size == 0 || size > mCaps.MaxTextureWidth || size > mCaps.MaxTextureHeight ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP)) || pool == D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // One side is enough, as the faces are square: 128 gives a chain of 8.
    uint32_t chain = 1;
    for (uint32_t side = size; side > 1; side /= 2)
        ++chain;
    if (levels == 0 || levels > chain)
        levels = chain;
    auto* texture = new D3D9CubeTexture(this, size, levels, usage, format, pool);
    Record([&] { return "= " + texture->mName; });
    *out = texture;
    return D3D_OK;
}

// The vertex format code is left unnamed and ignored; the layout comes from the declaration bound
// at the draw.
HRESULT D3D9Device::CreateVertexBuffer(UINT bytes, DWORD usage, DWORD, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                       HANDLE*)
{
    Record([&] {
        return "CreateVertexBuffer(" + RecordNumber(bytes) + ", " + RecordNumber(usage) + ", " + RecordNumber(pool) +
               ")";
    });
    if (!out || bytes == 0 || !BufferPoolFits(usage, pool))
        return D3DERR_INVALIDCALL;
    auto* buffer = new D3D9VertexBuffer(this, bytes, usage, pool);
    Record([&] { return "= " + buffer->mName; });
    *out = buffer;
    return D3D_OK;
}

HRESULT D3D9Device::CreateIndexBuffer(UINT bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** out, HANDLE*)
{
    Record([&] {
        return "CreateIndexBuffer(" + RecordNumber(bytes) + ", " + RecordNumber(usage) + ", " + RecordNumber(format) +
               ", " + RecordNumber(pool) + ")";
    });
    // Only 16-bit indices are drawn by this layer.
    if (!out || bytes == 0 || format != D3DFMT_INDEX16 || !BufferPoolFits(usage, pool))
        return D3DERR_INVALIDCALL;
    auto* buffer = new D3D9IndexBuffer(this, bytes, usage, format, pool);
    Record([&] { return "= " + buffer->mName; });
    *out = buffer;
    return D3D_OK;
}

HRESULT D3D9Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                              IDirect3DSurface9** out, HANDLE*)
{
    Record([&] {
        return "CreateDepthStencilSurface(" + RecordNumber(width) + ", " + RecordNumber(height) + ", " +
               RecordNumber(format) + ", " + RecordNumber(multiSample) + ", " + RecordNumber(quality) + ", " +
               RecordNumber(discard) + ")";
    });
    // D24S8 without multisampling is the one kind made. Quality and discard go into the record and
    // have no other effect.
    if (!out || width == 0 || height == 0 || format != D3DFMT_D24S8 || multiSample != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    auto* surface = new D3D9Surface(this, D3D9Surface::Kind::kDepthStencil, format, width, height, D3DPOOL_DEFAULT,
                                    D3DUSAGE_DEPTHSTENCIL);
    Record([&] { return "= " + surface->Name(); });
    *out = surface;
    return D3D_OK;
}

HRESULT D3D9Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** out, HANDLE*)
{
    Record([&] {
        return "CreateOffscreenPlainSurface(" + RecordNumber(width) + ", " + RecordNumber(height) + ", " +
               RecordNumber(format) + ", " + RecordNumber(pool) + ")";
    });
    // System memory alone is accepted, which makes these surfaces the destinations that
    // GetRenderTargetData copies into.
    if (!out || width == 0 || height == 0 || pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    auto* surface = new D3D9Surface(this, D3D9Surface::Kind::kOffscreen, format, width, height, pool, 0);
    Record([&] { return "= " + surface->Name(); });
    *out = surface;
    return D3D_OK;
}

HRESULT D3D9Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out)
{
    if (!out || !elements)
        return D3DERR_INVALIDCALL;
    size_t count = 0;
    // Stops at the end marker, whose stream is 0xFF. 64 elements pass and a 65th is refused, which
    // also bounds the walk over a list without an end. The stream limit matters later, since
    // DrawAllowed indexes the bound streams with it unchecked.
    for (const D3DVERTEXELEMENT9* element = elements; element->Stream != 0xFF; ++element, ++count)
    {
        if (element->Stream >= 16 || count >= 64)
            return D3DERR_INVALIDCALL;
    }
    // Recorded after the checks, unlike most calls, because the line is built from the counted
    // elements. Each is written as stream:type:usage:index, so a FLOAT3 position in stream 0 is
    // 0:2:0:0; offsets are left out.
    Record([&] {
        std::string line = "CreateVertexDeclaration(";
        for (size_t i = 0; i < count; ++i)
            line += (i ? " " : "") + RecordNumber(elements[i].Stream) + ":" + RecordNumber(elements[i].Type) + ":" +
                    RecordNumber(elements[i].Usage) + ":" + RecordNumber(elements[i].UsageIndex);
        return line + ")";
    });
    auto* declaration = new D3D9VertexDeclaration(this, elements);
    Record([&] { return "= " + declaration->mName; });
    *out = declaration;
    return D3D_OK;
}

HRESULT D3D9Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out)
{
    Record([&] { return "CreateQuery(" + RecordNumber(type) + ")"; });
    // A null out asks whether the type is supported.
    if (type != D3DQUERYTYPE_EVENT)
        return D3DERR_NOTAVAILABLE;
    if (!out)
        return D3D_OK;
    auto* query = new D3D9Query(this);
    Record([&] { return "= " + query->mName; });
    *out = query;
    return D3D_OK;
}

// ---- Targets ----

HRESULT D3D9Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    // The cast is not checked at run time, so the surface must be one that this layer made.
    auto* target = static_cast<D3D9Surface*>(surface);
    Record([&] { return "SetRenderTarget(" + RecordNumber(index) + ", " + RecordName(target) + ")"; });
    // There is one target slot and it can't be emptied from outside: null is refused, so a program
    // changes targets by naming another one.
    if (index != 0 || !target)
        return D3DERR_INVALIDCALL;
    // mTexture is looked at after the kind has been found to be a texture level, since other kinds
    // of surface need not have one.
    const bool drawable = target->mKind == D3D9Surface::Kind::kBackBuffer ||
                          (target->mKind == D3D9Surface::Kind::kTextureLevel &&
                           (target->mTexture->mUsage & D3DUSAGE_RENDERTARGET));
    if (!drawable)
        return D3DERR_INVALIDCALL;
    Hold(mTarget, target);
    // A new target is drawn whole until a viewport says otherwise.
    const D3D9Image& image = target->Image();
    mViewport = {0, 0, image.mWidth, image.mHeight, 0.0f, 1.0f};
    // Nothing reaches OpenGL yet; ApplyTargets does the binding at the next clear or draw.
    mTargetsDirty = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderTarget(DWORD index, IDirect3DSurface9** out)
{
    Record([&] { return "GetRenderTarget(" + RecordNumber(index) + ")"; });
    if (!out || index != 0)
        return D3DERR_INVALIDCALL;
    *out = mTarget;
    if (!mTarget)
        return D3DERR_NOTFOUND;
    // The caller owns this reference. One kept on the back buffer or on a default-pool texture's
    // surface can block a later Reset.
    mTarget->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    auto* depth = static_cast<D3D9Surface*>(surface);
    Record([&] { return "SetDepthStencilSurface(" + RecordName(depth) + ")"; });
    // Null is accepted here, unlike for the render target, and unbinds the surface. Clears that
    // ask for depth or stencil are then refused.
    if (depth && depth->mKind != D3D9Surface::Kind::kDepthStencil)
        return D3DERR_INVALIDCALL;
    Hold(mDepthStencil, depth);
    mTargetsDirty = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    Record([&] { return "GetDepthStencilSurface()"; });
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = mDepthStencil;
    // An ordinary answer when nothing is bound; out has already been set to null by then.
    if (!mDepthStencil)
        return D3DERR_NOTFOUND;
    mDepthStencil->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* destination)
{
    auto* source = static_cast<D3D9Surface*>(target);
    auto* copy = static_cast<D3D9Surface*>(destination);
    Record([&] { return "GetRenderTargetData(" + RecordName(source) + ", " + RecordName(copy) + ")"; });
    if (!source || !copy || copy->mKind != D3D9Surface::Kind::kOffscreen)
        return D3DERR_INVALIDCALL;
    const D3D9Image& from = source->Image();
    D3D9Image& to = copy->Image();
    // The copy neither scales nor converts, so size and format must agree exactly.
    if (from.mWidth != to.mWidth || from.mHeight != to.mHeight || from.mFormat != to.mFormat)
        return D3DERR_INVALIDCALL;
    // 0 is the window's own framebuffer, used when the source is the back buffer.
    uint32_t framebuffer = 0;
    if (source->mKind == D3D9Surface::Kind::kTextureLevel)
    {
        if (!(source->mTexture->mUsage & D3DUSAGE_RENDERTARGET) || source->mLevel != 0)
            return D3DERR_INVALIDCALL;
        // The framebuffer is made on first use and kept with the texture. ApplyTargets uses the
        // same one, whichever of the two comes first.
        if (mGL && !source->mTexture->mGLFramebuffer)
            source->mTexture->mGLFramebuffer = mGL->CreateFramebuffer(source->mTexture->mGLTexture);
        framebuffer = source->mTexture->mGLFramebuffer;
    }
    else if (source->mKind != D3D9Surface::Kind::kBackBuffer)
    {
        return D3DERR_INVALIDCALL;
    }
    // Without an OpenGL side the destination keeps the content it had, though the call succeeds.
    if (mGL)
    {
        mGL->ReadPixels(framebuffer, to);
        // Reading works on a framebuffer that need not be the current target, so the next clear or
        // draw must bind its own again.
        mTargetsDirty = true;
    }
    return D3D_OK;
}

// Carries target, depth-stencil and viewport to OpenGL in one go, and just when one of them was
// set since the last time. Clear and PrepareDraw call it, so setting several of them in a row
// costs one binding.
void D3D9Device::ApplyTargets()
{
    if (!mGL || !mTargetsDirty)
        return;
    mTargetsDirty = false;
    uint32_t framebuffer = 0;
    if (mTarget && mTarget->mKind == D3D9Surface::Kind::kTextureLevel)
    {
        D3D9Texture* texture = mTarget->mTexture;
        if (!texture->mGLFramebuffer)
            texture->mGLFramebuffer = mGL->CreateFramebuffer(texture->mGLTexture);
        framebuffer = texture->mGLFramebuffer;
    }
    mGL->BindTarget(framebuffer, mDepthStencil ? mDepthStencil->mRenderbuffer : 0);
    // Direct3D counts viewport rows from the top and OpenGL from the bottom, so the target's
    // height is needed along with the viewport. In a target 600 high, Y 100 with height 200 starts
    // 300 rows from the bottom.
    const uint32_t height = mTarget ? mTarget->Image().mHeight : mParameters.BackBufferHeight;
    mGL->SetViewport(mViewport, height);
}

// ---- Scenes, clears and state ----

HRESULT D3D9Device::BeginScene()
{
    Record([&] { return "BeginScene()"; });
    // Scenes don't nest: a second begin is refused and the first scene stays open.
    if (mInScene)
        return D3DERR_INVALIDCALL;
    mInScene = true;
    return D3D_OK;
}

HRESULT D3D9Device::EndScene()
{
    Record([&] { return "EndScene()"; });
    if (!mInScene)
        return D3DERR_INVALIDCALL;
    mInScene = false;
    return D3D_OK;
}

HRESULT D3D9Device::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil)
{
    Record([&] {
        return "Clear(" + RecordNumber(rectCount) + ", " + RecordNumber(flags) + ", " + RecordNumber(colour) + ", " +
               RecordFloat(z) + ", " + RecordNumber(stencil) + ")";
    });
    // Rectangles are not cleared by this layer; the renderer clears viewports.
    if (rectCount != 0 || rects || flags == 0)
        return D3DERR_INVALIDCALL;
    // Refuses the whole clear, colour included, so a caller without a depth-stencil surface must
    // leave these flags out.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !mDepthStencil)
        return D3DERR_INVALIDCALL;
    if (mGL)
    {
        // Comes first so that the clear lands on the target and viewport set last, which may not
        // have reached OpenGL yet.
        ApplyTargets();
        mGL->Clear(flags, colour, z, stencil);
    }
    return D3D_OK;
}

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    Record([&] {
        return "SetViewport(" + RecordNumber(viewport->X) + ", " + RecordNumber(viewport->Y) + ", " +
               RecordNumber(viewport->Width) + ", " + RecordNumber(viewport->Height) + ", " +
               RecordFloat(viewport->MinZ) + ", " + RecordFloat(viewport->MaxZ) + ")";
    });
    const D3D9Image* image = mTarget ? &mTarget->Image() : nullptr;
    // The sums are made in 64 bits: X 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and pass.
    // On a refusal the old viewport stays in force.
    if (!image || viewport->Width == 0 || viewport->Height == 0 ||
        uint64_t(viewport->X) + viewport->Width > image->mWidth ||
        uint64_t(viewport->Y) + viewport->Height > image->mHeight || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ)
        return D3DERR_INVALIDCALL;
    mViewport = *viewport;
    // The viewport shares the targets' flag, since ApplyTargets sends both.
    mTargetsDirty = true;
    return D3D_OK;
}

HRESULT D3D9Device::GetViewport(D3DVIEWPORT9* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = mViewport;
    return D3D_OK;
}

HRESULT D3D9Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    Record([&] { return "SetRenderState(" + RecordNumber(state) + ", " + RecordNumber(value) + ")"; });
    // The range of the number is checked, not whether the state is a known one or the value makes
    // sense for it. The value waits in the array until PrepareDraw hands it on.
    if (state >= std::size(mRenderStates))
        return D3DERR_INVALIDCALL;
    mRenderStates[state] = value;
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* out)
{
    if (!out || state >= std::size(mRenderStates))
        return D3DERR_INVALIDCALL;
    *out = mRenderStates[state];
    return D3D_OK;
}

HRESULT D3D9Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    Record([&] { return "SetTexture(" + RecordNumber(stage) + ", " + TextureName(texture) + ")"; });
    if (stage >= std::size(mTextures))
        return D3DERR_INVALIDCALL;
    // The binding holds a reference, so a texture the program has released lives on until another
    // takes the stage or the bindings are released.
    Hold(mTextures[stage], texture);
    return D3D_OK;
}

HRESULT D3D9Device::SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value)
{
    Record([&] {
        return "SetSamplerState(" + RecordNumber(stage) + ", " + RecordNumber(state) + ", " + RecordNumber(value) + ")";
    });
    if (stage >= std::size(mSamplerStates) || state >= std::size(mSamplerStates[0]))
        return D3DERR_INVALIDCALL;
    mSamplerStates[stage][state] = value;
    return D3D_OK;
}

// ---- Streams and drawing ----

HRESULT D3D9Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    auto* bound = static_cast<D3D9VertexDeclaration*>(declaration);
    Record([&] { return "SetVertexDeclaration(" + (bound ? bound->mName : std::string("null")) + ")"; });
    // Null is allowed; draws are refused until a declaration is bound again.
    Hold(mDeclaration, bound);
    return D3D_OK;
}

HRESULT D3D9Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    auto* bound = static_cast<D3D9VertexBuffer*>(buffer);
    Record([&] {
        return "SetStreamSource(" + RecordNumber(stream) + ", " + (bound ? bound->mName : std::string("null")) + ", " +
               RecordNumber(offset) + ", " + RecordNumber(stride) + ")";
    });
    // An offset equal to the buffer's size still passes here. The stride is taken as given.
    if (stream >= std::size(mStreams) || (bound && offset > bound->mData.mBytes.size()))
        return D3DERR_INVALIDCALL;
    Hold(mStreams[stream].mBuffer, bound);
    // An unbound stream keeps no old offset or stride, so the three fields describe the same
    // binding.
    mStreams[stream].mOffset = bound ? offset : 0;
    mStreams[stream].mStride = bound ? stride : 0;
    return D3D_OK;
}

HRESULT D3D9Device::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    auto* bound = static_cast<D3D9IndexBuffer*>(buffer);
    Record([&] { return "SetIndices(" + (bound ? bound->mName : std::string("null")) + ")"; });
    Hold(mIndices, bound);
    return D3D_OK;
}

// Brings OpenGL up to the state collected by the setters. It needs DrawAllowed to have passed, as
// it uses the declaration without a test. False means there is no OpenGL side; the draw calls then
// skip drawing and still report success.
bool D3D9Device::PrepareDraw(int baseVertex)
{
    if (!mGL)
        return false;
    ApplyTargets();
    mGL->ApplyRenderStates(mRenderStates);
    for (uint32_t stage = 0; stage < std::size(mTextures); ++stage)
    {
        // A stage without a texture is passed over, so nothing is bound or changed for it.
        if (!mTextures[stage])
            continue;
        const D3D9GLTexture texture = GLTextureOf(mTextures[stage]);
        mGL->BindTexture(stage, texture.mName, texture.mCube);
        // Whether there is more than one level goes along with the sampler states, because a mip
        // filter has nothing to choose from in a texture with a single level.
        mGL->ApplySamplerStates(stage, texture.mName, mSamplerStates[stage], texture.mLevels > 1, texture.mCube);
    }
    // The base vertex is applied here, in the stream bindings; the indexed draw that follows is
    // not given it.
    mGL->BindStreams(*mDeclaration, mStreams, baseVertex);
    return true;
}

// The conditions both draw calls share: an open scene, a declaration, a known primitive type and a
// buffer for each stream read. It doesn't check that the vertices lie inside those buffers.
bool D3D9Device::DrawAllowed(D3DPRIMITIVETYPE type) const
{
    if (!mInScene || !mDeclaration)
        return false;
    if (type != D3DPT_POINTLIST && type != D3DPT_LINELIST && type != D3DPT_TRIANGLELIST)
        return false;
    // Every stream the declaration reads must be bound.
    for (const D3DVERTEXELEMENT9& element : mDeclaration->mElements)
        if (!mStreams[element.Stream].mBuffer)
            return false;
    return true;
}

HRESULT D3D9Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    Record([&] {
        return "DrawPrimitive(" + RecordNumber(type) + ", " + RecordNumber(startVertex) + ", " +
               RecordNumber(primitiveCount) + ")";
    });
    if (!DrawAllowed(type) || primitiveCount == 0)
        return D3DERR_INVALIDCALL;
    // The base vertex is 0 because the start is passed to DrawArrays instead; giving it in both
    // places would shift the vertices twice.
    if (PrepareDraw(0))
        mGL->DrawArrays(type, startVertex, uint32_t(VertexCount(type, primitiveCount)));
    return D3D_OK;
}

HRESULT D3D9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex, UINT vertexCount,
                                         UINT startIndex, UINT primitiveCount)
{
    // minIndex and vertexCount appear in the record and are not used for anything else.
    Record([&] {
        return "DrawIndexedPrimitive(" + RecordNumber(type) + ", " + RecordNumber(baseVertex) + ", " +
               RecordNumber(minIndex) + ", " + RecordNumber(vertexCount) + ", " + RecordNumber(startIndex) + ", " +
               RecordNumber(primitiveCount) + ")";
    });
    if (!DrawAllowed(type) || !mIndices || primitiveCount == 0)
        return D3DERR_INVALIDCALL;
    // The indices read must lie in the bound buffer.
    const uint64_t end = uint64_t(startIndex) + VertexCount(type, primitiveCount);
    // An index takes 2 bytes. Starting at index 6, four triangles end at 6 + 12 = 18, so the
    // buffer needs at least 36 bytes.
    if (end * 2 > mIndices->mData.mBytes.size())
        return D3DERR_INVALIDCALL;
    if (PrepareDraw(baseVertex))
        mGL->DrawIndexed(type, mIndices->mData.mGLBuffer, startIndex, uint32_t(VertexCount(type, primitiveCount)));
    return D3D_OK;
}
