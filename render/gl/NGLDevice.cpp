#include "render/gl/NGLDevice.h"

#include "app/NWindow.h"
#include "core/NArray.h"
#include "render/NGLResource.h"
#include "render/NGLTechnique.h"
#include "render/NVertexBuffer.h"
#include "render/gl/NGLEntryPoints.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace
{
constexpr int32_t kMaxAttributes = 16;

SDL_Window* NativeWindow(NWindow* window)
{
    return window ? static_cast<SDL_Window*>(window->GetNativeHandle()) : nullptr;
}

// Compiles one shader; on failure the log goes to out unless it holds one.
GLuint CompileShader(const NGLEntryPoints& gl, GLenum kind, const char* text, size_t length, bool& compiled, char* log, size_t logSize)
{
    const GLuint shader = gl.CreateShader(kind);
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
} // namespace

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
    SDL_GL_MakeCurrent(native, static_cast<SDL_GLContext>(mContext));
    glewExperimental = GL_TRUE;
    glewInit();
    mGL->Load();
    arbFramebuffer = GLEW_ARB_framebuffer_object != 0;
    extFramebuffer = GLEW_EXT_framebuffer_object != 0;
    return true;
}

void NGLDevice::DestroyContext()
{
    if (!mContext)
        return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
    mContext = nullptr;
}

void NGLDevice::MakeCurrent(NWindow* window)
{
    if (mContext && NativeWindow(window))
        SDL_GL_MakeCurrent(NativeWindow(window), static_cast<SDL_GLContext>(mContext));
}

void NGLDevice::Present(NWindow* window)
{
    if (NativeWindow(window))
        SDL_GL_SwapWindow(NativeWindow(window));
}

void NGLDevice::SetSwapInterval(int interval)
{
    SDL_GL_SetSwapInterval(interval);
}

void NGLDevice::SetDefaultState(int32_t width, int32_t height)
{
    mGL->FrontFace(GL_CCW);
    mGL->CullFace(GL_BACK);
    mGL->Enable(GL_CULL_FACE);
    mGL->DepthMask(GL_TRUE);
    mGL->Enable(GL_DEPTH_TEST);
    mGL->Enable(GL_SCISSOR_TEST);
    // Rows of any width are read and written tightly packed, as the image
    // readers keep them.
    mGL->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    mGL->PixelStorei(GL_PACK_ALIGNMENT, 1);
    mGL->Viewport(0, 0, width, height);
    mGL->Scissor(0, 0, width, height);
}

void NGLDevice::BindFramebuffer(const NGLResource* framebuffer)
{
    mGL->BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer ? framebuffer->mName : 0);
}

void NGLDevice::SetViewport(int32_t left, int32_t bottom, int32_t width, int32_t height)
{
    mGL->Viewport(left, bottom, width, height);
    mGL->Scissor(left, bottom, width, height);
}

void NGLDevice::SetDepthRange(float nearZ, float farZ)
{
    mGL->DepthRange(nearZ, farZ);
}

void NGLDevice::Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth)
{
    GLbitfield mask = 0;
    if (clearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    if (clearDepth)
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    const float scale = 0.003921568859368563f;
    GLboolean colorMask[4];
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = 0;
    mGL->GetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    mGL->GetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    mGL->GetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    mGL->DepthMask(GL_TRUE);
    mGL->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mGL->ClearColor(rgba[0] * scale, rgba[1] * scale, rgba[2] * scale, rgba[3] * scale);
    mGL->ClearDepth(depth);
    mGL->ClearStencil(0);
    mGL->Clear(mask);
    mGL->DepthMask(depthMask);
    mGL->ColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    mGL->StencilMask(static_cast<GLuint>(stencilMask));
}

void NGLDevice::UseProgram(uint32_t program)
{
    mGL->UseProgram(program);
}

void NGLDevice::BindVertexStreams(const NVertexBuffer& buffer, const NGLPass& pass)
{
    bool enabled[kMaxAttributes] = {};
    for (uint32_t i = 0; i < buffer.mStreamCount && i < NVertexBuffer::kMaxStreams; ++i)
    {
        const auto* attribute = pass.mAttributes.FindNode(buffer.mUsages[i]);
        if (!attribute || !buffer.mStreams[i])
            continue;
        mGL->BindBuffer(GL_ARRAY_BUFFER, buffer.mStreams[i]->mName);
        const char* name = attribute->GetValue().GetText();
        const GLint location = name ? mGL->GetAttribLocation(pass.mProgram, name) : -1;
        if (location >= 0 && location < kMaxAttributes)
        {
            const uint32_t usage = buffer.mUsages[i];
            const uint32_t components = buffer.mLayout && i < buffer.mLayout->mElements.GetCount()
                                            ? buffer.mLayout->mElements[i].mComponentCount
                                            : buffer.mComponentCounts[i];
            enabled[location] = true;
            mGL->EnableVertexAttribArray(static_cast<GLuint>(location));
            mGL->VertexAttribPointer(static_cast<GLuint>(location), static_cast<GLint>(components),
                                  IsByteVertexUsage(usage) ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                  usage == kVertexUsageColor ? GL_TRUE : GL_FALSE, 0, nullptr);
        }
        mGL->BindBuffer(GL_ARRAY_BUFFER, 0);
    }
    for (int32_t location = 0; location < kMaxAttributes; ++location)
    {
        if (!enabled[location])
            mGL->DisableVertexAttribArray(static_cast<GLuint>(location));
    }
}

void NGLDevice::BindIndexBuffer(const NGLBuffer* buffer)
{
    mGL->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer ? buffer->mName : 0);
}

void NGLDevice::DrawIndexed(bool lines, uint32_t count)
{
    mGL->DrawElements(lines ? GL_LINES : GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, nullptr);
}

void NGLDevice::DrawPoints(uint32_t count)
{
    mGL->DrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
}

NGLBuffer* NGLDevice::CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic, uint32_t)
{
    const GLenum target = indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    GLuint name = 0;
    mGL->GenBuffers(1, &name);
    mGL->BindBuffer(target, name);
    mGL->BufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    mGL->BindBuffer(target, 0);
    auto* buffer = new NGLBuffer(name, dynamic);
    if (data && bytes > 0)
    {
        mGL->BindBuffer(target, name);
        void* mapped = mGL->MapBuffer(target, GL_READ_WRITE);
        mGL->BindBuffer(target, 0);
        if (mapped)
            memcpy(mapped, data, bytes);
        mGL->BindBuffer(target, name);
        mGL->UnmapBuffer(target);
        mGL->BindBuffer(target, 0);
    }
    return buffer;
}

void* NGLDevice::MapBuffer(NGLBuffer* buffer, bool writeOnly)
{
    mGL->BindBuffer(GL_ARRAY_BUFFER, buffer->mName);
    void* mapped = mGL->MapBuffer(GL_ARRAY_BUFFER, writeOnly ? GL_WRITE_ONLY : GL_READ_WRITE);
    mGL->BindBuffer(GL_ARRAY_BUFFER, 0);
    return mapped;
}

void NGLDevice::UnmapBuffer(NGLBuffer* buffer)
{
    mGL->BindBuffer(GL_ARRAY_BUFFER, buffer->mName);
    mGL->UnmapBuffer(GL_ARRAY_BUFFER);
    mGL->BindBuffer(GL_ARRAY_BUFFER, 0);
}

void NGLDevice::DeleteBuffer(NGLBuffer* buffer)
{
    const GLuint name = buffer->mName;
    mGL->DeleteBuffers(1, &name);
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
    default:
        return -1;
    }
}

NGLTexture* NGLDevice::CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                                     const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed)
{
    mGL->ActiveTexture(GL_TEXTURE0);
    GLuint name = 0;
    mGL->GenTextures(1, &name);
    mGL->BindTexture(GL_TEXTURE_2D, name);
    if (levels == 1)
    {
        mGL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        mGL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    for (uint32_t level = 0; level < data.GetCount(); ++level)
    {
        const NTextureLevel& entry = data[level];
        if (compressed)
            mGL->CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLenum>(internalFormat),
                                   entry.mWidth, entry.mHeight, 0, static_cast<GLsizei>(entry.mByteSize),
                                   entry.mData);
        else
            mGL->TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), internalFormat, entry.mWidth, entry.mHeight, 0,
                         unitBytes == 3 ? GL_BGR : GL_BGRA, GL_UNSIGNED_BYTE, entry.mData);
    }
    mGL->BindTexture(GL_TEXTURE_2D, 0);
    return new NGLTexture(name, width, height, internalFormat, GL_UNSIGNED_BYTE);
}

void NGLDevice::UploadTextureData(NGLTexture* texture)
{
    mGL->BindTexture(GL_TEXTURE_2D, texture->mName);
    mGL->TexImage2D(GL_TEXTURE_2D, 0, texture->mInternalFormat, texture->mWidth, texture->mHeight, 0, GL_RGBA,
                 texture->mPixelType, texture->mPendingPixels.get());
    mGL->BindTexture(GL_TEXTURE_2D, 0);
    texture->mPendingPixels.reset();
}

void NGLDevice::ReadTexture(const NGLTexture* texture, uint8_t* out)
{
    mGL->BindTexture(GL_TEXTURE_2D, texture->mName);
    mGL->GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out);
    mGL->BindTexture(GL_TEXTURE_2D, 0);
}

void NGLDevice::DeleteTexture(NGLTexture* texture)
{
    const GLuint name = texture->mName;
    mGL->DeleteTextures(1, &name);
    delete texture;
}

void NGLDevice::BindTextureUnit(int32_t location, int32_t unit, const NGLTexture* texture)
{
    mGL->Uniform1i(location, unit);
    mGL->ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    mGL->BindTexture(GL_TEXTURE_2D, texture->mName);
}

void NGLDevice::GenerateMipmaps()
{
    mGL->Hint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
    mGL->GenerateMipmap(GL_TEXTURE_2D);
}

void NGLDevice::CreateRenderTargetObjects(int32_t width, int32_t height, NGLTexture* colour,
                                          NGLResource*& framebuffer, NGLResource*& depthBuffer)
{
    GLuint framebufferName = 0;
    mGL->GenFramebuffers(1, &framebufferName);
    mGL->BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebufferName);
    framebuffer = new NGLResource(framebufferName);

    GLuint renderbufferName = 0;
    mGL->GenRenderbuffers(1, &renderbufferName);
    depthBuffer = new NGLResource(renderbufferName);
    mGL->BindRenderbuffer(GL_RENDERBUFFER, renderbufferName);
    mGL->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    mGL->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbufferName);
    mGL->BindRenderbuffer(GL_RENDERBUFFER, 0);

    mGL->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour ? colour->mName : 0, 0);
    mGL->CheckFramebufferStatus(GL_FRAMEBUFFER);
    mGL->BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void NGLDevice::DeleteRenderTargetObjects(NGLResource* framebuffer, NGLResource* depthBuffer)
{
    if (depthBuffer)
    {
        const GLuint name = depthBuffer->mName;
        mGL->DeleteRenderbuffers(1, &name);
        delete depthBuffer;
    }
    if (framebuffer)
    {
        const GLuint name = framebuffer->mName;
        mGL->DeleteFramebuffers(1, &name);
        delete framebuffer;
    }
}

void NGLDevice::BuildProgram(const char* vertexText, size_t vertexLength, const char* fragmentText,
                             size_t fragmentLength, NProgramBuild& out)
{
    out = NProgramBuild();
    out.mVertexShader =
        CompileShader(*mGL, GL_VERTEX_SHADER, vertexText, vertexLength, out.mVertexCompiled, out.mLog, sizeof(out.mLog));
    out.mFragmentShader = CompileShader(*mGL, GL_FRAGMENT_SHADER, fragmentText, fragmentLength, out.mFragmentCompiled,
                                        out.mLog, sizeof(out.mLog));
    out.mProgram = mGL->CreateProgram();
    mGL->AttachShader(out.mProgram, out.mVertexShader);
    mGL->AttachShader(out.mProgram, out.mFragmentShader);
    mGL->LinkProgram(out.mProgram);
    GLint status = 0;
    mGL->GetProgramiv(out.mProgram, GL_LINK_STATUS, &status);
    out.mLinked = status == 1;
    if (!out.mLinked && out.mLog[0] == '\0')
        mGL->GetProgramInfoLog(out.mProgram, sizeof(out.mLog), nullptr, out.mLog);
}

void NGLDevice::DeleteProgram(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader)
{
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

void NGLDevice::SetUniformInts(int32_t location, const int32_t* values, int32_t count)
{
    mGL->Uniform1iv(location, count, values);
}

void NGLDevice::SetUniformFloats(int32_t location, const float* values, int32_t count)
{
    mGL->Uniform1fv(location, count, values);
}

void NGLDevice::SetUniformVector(const NGLUniform& uniform, const float xyzw[4])
{
    switch (uniform.mGLType)
    {
    case GL_FLOAT_VEC2:
        mGL->Uniform2f(uniform.mLocation, xyzw[0], xyzw[1]);
        break;
    case GL_FLOAT_VEC3:
        mGL->Uniform3f(uniform.mLocation, xyzw[0], xyzw[1], xyzw[2]);
        break;
    default:
        mGL->Uniform4f(uniform.mLocation, xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
        break;
    }
}

void NGLDevice::SetUniformVectors(int32_t location, const float* values, int32_t count)
{
    mGL->Uniform4fv(location, count, values);
}

void NGLDevice::SetUniformMatrix(const NGLUniform& uniform, const float values[16])
{
    switch (uniform.mGLType)
    {
    case GL_FLOAT_MAT2:
    {
        const float m[4] = {values[0], values[1], values[4], values[5]};
        mGL->UniformMatrix2fv(uniform.mLocation, 1, GL_FALSE, m);
        break;
    }
    case GL_FLOAT_MAT3:
    {
        const float m[9] = {values[0], values[1], values[2], values[4], values[5], values[6],
                            values[8], values[9], values[10]};
        mGL->UniformMatrix3fv(uniform.mLocation, 1, GL_FALSE, m);
        break;
    }
    default:
        mGL->UniformMatrix4fv(uniform.mLocation, 1, GL_FALSE, values);
        break;
    }
}

void NGLDevice::SetUniformMatrices(int32_t location, const float* values, int32_t count)
{
    mGL->UniformMatrix4fv(location, count, GL_FALSE, values);
}
