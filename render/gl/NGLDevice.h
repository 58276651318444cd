#pragma once
// The OpenGL device layer of the Marrowby_TOSK program: the context on the
// game's SDL window in the compatibility profile, the entry points beyond
// OpenGL 1.1 through GLEW, and every OpenGL call the renderer makes. Vertex
// attributes are fed one buffer per stream and matched to the technique
// pass's attributes by name; textures, render-target framebuffers and
// programs are made and deleted here with their records. No OpenGL error
// state is examined. Every OpenGL call goes through the device's table of
// entry points (NGLEntryPoints.h). Main thread only, with the context current.

#include "render/NRenderBackend.h"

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
    void DestroyContext() override;
    void MakeCurrent(NWindow* window) override;
    void Present(NWindow* window) override;
    void SetSwapInterval(int interval) override;
    void SetDefaultState(int32_t width, int32_t height) override;

    void BindFramebuffer(const NGLResource* framebuffer) override;
    void SetViewport(int32_t left, int32_t bottom, int32_t width, int32_t height) override;
    void SetDepthRange(float nearZ, float farZ) override;
    void Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth) override;
    void UseProgram(uint32_t program) override;
    void BindVertexStreams(const NVertexBuffer& buffer, const NGLPass& pass) override;
    void BindIndexBuffer(const NGLBuffer* buffer) override;
    void DrawIndexed(bool lines, uint32_t count) override;
    void DrawPoints(uint32_t count) override;

    NGLBuffer* CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic, uint32_t usage) override;
    void* MapBuffer(NGLBuffer* buffer, bool writeOnly) override;
    void UnmapBuffer(NGLBuffer* buffer) override;
    void DeleteBuffer(NGLBuffer* buffer) override;

    int32_t GetInternalFormat(int32_t code, bool highPerfMode) const override;
    NGLTexture* CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                              const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed) override;
    void UploadTextureData(NGLTexture* texture) override;
    void ReadTexture(const NGLTexture* texture, uint8_t* out) override;
    void DeleteTexture(NGLTexture* texture) override;
    void BindTextureUnit(int32_t location, int32_t unit, const NGLTexture* texture) override;
    void GenerateMipmaps() override;

    void CreateRenderTargetObjects(int32_t width, int32_t height, NGLTexture* colour, NGLResource*& framebuffer,
                                   NGLResource*& depthBuffer) override;
    void DeleteRenderTargetObjects(NGLResource* framebuffer, NGLResource* depthBuffer) override;

    void BuildProgram(const char* vertexText, size_t vertexLength, const char* fragmentText, size_t fragmentLength,
                      NProgramBuild& out) override;
    void DeleteProgram(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader) override;
    void ListActiveUniforms(uint32_t program, NArray<NActiveUniform>& out) override;
    int32_t GetUniformLocation(uint32_t program, const char* name) override;
    void SetUniformInts(int32_t location, const int32_t* values, int32_t count) override;
    void SetUniformFloats(int32_t location, const float* values, int32_t count) override;
    void SetUniformVector(const NGLUniform& uniform, const float xyzw[4]) override;
    void SetUniformVectors(int32_t location, const float* values, int32_t count) override;
    void SetUniformMatrix(const NGLUniform& uniform, const float values[16]) override;
    void SetUniformMatrices(int32_t location, const float* values, int32_t count) override;

private:
    void* mContext = nullptr; // SDL_GLContext
    std::unique_ptr<NGLEntryPoints> mGL;
};
