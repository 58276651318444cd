/*
 * Many calls leave a formatted line in mCalls through Log, and several also keep contents in maps
 * that later calls or a test read back. One counter, mNextName, names buffers, textures, target
 * objects, shaders and programs, and those names key the maps, so contents can be looked up only
 * after the matching create call. A test sets mContextWorks, mNextUniforms or mFailingText before
 * the call that reads them, runs the renderer, then filters the lines with Calls or drains them
 * with Take. Buffer mapping raises counters instead of adding lines.
 */
#pragma once
// A device that draws nothing and writes down what the renderer asked of it,
// one line per call, so the frame logic can be checked without a context.
// It makes real device-object records with made-up names (counting from 1)
// and keeps texture contents, so uploads and read-backs round-trip.

#include "core/NArray.h"
#include "render/NGLResource.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NRenderBackend.h"
#include "render/NVertexBuffer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class FakeRenderBackend : public NRenderBackend
{
public:
    // Both capability flags come back true even when mContextWorks is false, so a failed context
    // shows only in the return value.
    bool CreateContext(NWindow*, bool& arb, bool& ext) override
    {
        arb = ext = true;
        Log("context");
        return mContextWorks;
    }
    void DestroyContext() override { Log("destroy context"); }
    void MakeCurrent(NWindow*) override {}
    void Present(NWindow*) override { Log("present"); }
    void SetSwapInterval(int) override {}
    void SetDefaultState(int32_t width, int32_t height) override { Log("default state %d %d", width, height); }

    void BindFramebuffer(const NGLResource* framebuffer) override
    {
        // Null is logged as 0, which cannot be mistaken for a framebuffer made here because names
        // start at 1.
        Log("framebuffer %u", framebuffer ? framebuffer->mName : 0u);
    }
    void SetViewport(int32_t left, int32_t bottom, int32_t width, int32_t height) override
    {
        Log("viewport %d %d %d %d", left, bottom, width, height);
    }
    void SetDepthRange(float nearZ, float farZ) override { Log("depth range %g %g", nearZ, farZ); }
    void Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth) override
    {
        // The flags only add words; the colour and depth values are logged either way. Clearing
        // only the colour to opaque red with depth 1 gives "clear colour 255 0 0 255 1".
        Log("clear%s%s %d %d %d %d %g", clearColor ? " colour" : "", clearDepth ? " depth" : "", rgba[0], rgba[1],
            rgba[2], rgba[3], depth);
    }
    void UseProgram(uint32_t program) override { Log("program %u", program); }
    void BeginTechnique(NEffect&, const NTechniqueBinding& technique) override
    {
        // A binding without a technique still writes its line, with nothing after the last space.
        Log("begin technique %s", technique.mTechnique ? technique.mTechnique->mName.GetText() : "");
    }
    void EndTechnique(NEffect&) override { Log("end technique"); }
    void BeginPass(uint32_t pass) override { Log("begin pass %u", pass); }
    void CommitChanges() override { Log("commit"); }
    void EndPass() override { Log("end pass"); }
    void BindVertexStreams(const NVertexBuffer& buffer, const NGLPass& pass) override
    {
        // Only the first stream's name stands for the whole buffer, so a change to another stream
        // does not show in this line.
        Log("streams %u for program %u", buffer.mStreams[0] ? buffer.mStreams[0]->mName : 0u, pass.mProgram);
    }
    void BindIndexBuffer(const NGLBuffer* buffer) override { Log("indices %u", buffer ? buffer->mName : 0u); }
    void DrawIndexed(bool lines, uint32_t count) override { Log("draw %s %u", lines ? "lines" : "triangles", count); }
    void DrawPoints(uint32_t count) override { Log("draw points %u", count); }

    NGLBuffer* CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic, uint32_t) override
    {
        // The name is taken before the counter moves on, so expected names in a test depend on the
        // order in which objects of all kinds are created.
        auto* buffer = new NGLBuffer(mNextName++, dynamic);
        // A buffer made without data is there to be mapped and filled.
        std::vector<uint8_t>& contents = mBufferBytes[buffer->mName];
        // Sizing and zeroing come before the copy: memcpy needs the room, and a buffer mapped
        // before it is filled reads as zeros.
        contents.assign(bytes, 0);
        if (data)
            memcpy(contents.data(), data, bytes);
        Log("%s buffer %u of %zu bytes", indices ? "index" : "vertex", buffer->mName, bytes);
        return buffer;
    }
    // The pointer leads straight into the stored bytes. Map nodes do not move, so it survives the
    // creation of other buffers, but not the deletion of this one.
    void* MapBuffer(NGLBuffer* buffer, bool writeOnly) override
    {
        std::vector<uint8_t>& contents = mBufferBytes[buffer->mName];
        ++mMapCount;
        // Once set, the flag stays set, so a later mapping that also reads does not hide an
        // earlier write-only one.
        mMappedWriteOnly = mMappedWriteOnly || writeOnly;
        mMappedBytes += contents.size();
        return contents.data();
    }
    void* MapBufferForWrite(NGLBuffer* buffer, size_t bytes) override
    {
        std::vector<uint8_t>& contents = mBufferBytes[buffer->mName];
        ++mMapCount;
        mMappedWriteOnly = true;
        // The request is capped for the count only: asking for 100 bytes of a 64-byte buffer adds
        // 64, and the contents keep their size.
        mMappedBytes += std::min(bytes, contents.size());
        return contents.data();
    }
    // Nothing is copied here, because writes through the mapped pointer have already reached the
    // stored bytes. Comparing this count with mMapCount shows whether mappings were closed.
    void UnmapBuffer(NGLBuffer*, size_t) override { ++mUnmapCount; }
    void DeleteBuffer(NGLBuffer* buffer) override
    {
        // The name is needed for the line and for the map key, so the object is deleted last.
        Log("delete buffer %u", buffer->mName);
        mBufferBytes.erase(buffer->mName);
        delete buffer;
    }

    int32_t GetInternalFormat(int32_t code, bool highPerfMode) const override
    {
        // Only 0x1001 in high performance mode is changed, to 2; other codes pass through, so the
        // format in the texture line shows which mode was used.
        return code == 0x1001 && highPerfMode ? 2 : code;
    }
    NGLTexture* CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                              const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed) override
    {
        auto* texture = new NGLTexture(mNextName++, width, height, internalFormat, 0);
        std::string sizes;
        // A level without data is listed as 0 whatever its byte size, which tells reserved levels
        // from filled ones. One filled 64-byte level ends the line with ": 64".
        for (const NTextureLevel& level : data)
            sizes += " " + std::to_string(level.mData ? level.mByteSize : 0);
        Log("texture %u %dx%d format %d levels %d unit %u%s:%s", texture->mName, width, height, internalFormat,
            levels, unitBytes, compressed ? " compressed" : "", sizes.c_str());
        // The level data is not kept: the pixels are zeros until UploadTextureData replaces them.
        mPixels[texture->mName].assign(texture->mByteSize, 0);
        return texture;
    }
    void UploadTextureData(NGLTexture* texture) override
    {
        // The pending pixels must be present and hold mByteSize bytes. They are copied before the
        // reset releases them, so another upload needs new pending pixels.
        mPixels[texture->mName].assign(texture->mPendingPixels.get(),
                                       texture->mPendingPixels.get() + texture->mByteSize);
        texture->mPendingPixels.reset();
    }
    // The caller's block must hold as many bytes as are stored for the texture, since no size is
    // passed to check against.
    void ReadTexture(const NGLTexture* texture, uint8_t* out) override
    {
        const std::vector<uint8_t>& pixels = mPixels[texture->mName];
        memcpy(out, pixels.data(), pixels.size());
    }
    void DeleteTexture(NGLTexture* texture) override
    {
        Log("delete texture %u", texture->mName);
        mPixels.erase(texture->mName);
        delete texture;
    }
    void BindTextureUnit(const NGLUniform& sampler, const NGLTexture* texture) override
    {
        // A uniform without a sampler record is logged as unit 0, the same as one really on unit
        // 0. The texture must not be null.
        Log("sampler %d unit %d texture %u", sampler.mLocation, sampler.mSampler ? sampler.mSampler->mUnit : 0,
            texture->mName);
    }
    void GenerateMipmaps() override { Log("mipmaps"); }

    void CreateRenderTargetObjects(int32_t width, int32_t height, NGLTexture* colour, NGLResource*& framebuffer,
                                   NGLResource*& depthBuffer) override
    {
        // The framebuffer takes the lower of two consecutive names. Both objects belong to the
        // caller until DeleteRenderTargetObjects; the colour texture is only logged and has its
        // own lifetime.
        framebuffer = new NGLResource(mNextName++);
        depthBuffer = new NGLResource(mNextName++);
        Log("target objects %u %u %dx%d colour %u", framebuffer->mName, depthBuffer->mName, width, height,
            colour ? colour->mName : 0u);
    }
    void DeleteRenderTargetObjects(NGLResource* framebuffer, NGLResource* depthBuffer) override
    {
        // Either object may be null: it is logged as 0, and deleting a null pointer does nothing.
        Log("delete target objects %u %u", framebuffer ? framebuffer->mName : 0u,
            depthBuffer ? depthBuffer->mName : 0u);
        delete framebuffer;
        delete depthBuffer;
    }

    // Programs get the uniforms of mNextUniforms (names and GL types; the
    // locations count from 0); the shader texts are kept, and a text holding
    // mFailingText fails to compile.
    void BuildProgram(const char* vertex, size_t vertexLength, const char* fragment, size_t fragmentLength,
                      NProgramBuild& out) override
    {
        // Starting from a fresh record keeps the log and flags of an earlier build out of this
        // one.
        out = NProgramBuild();
        // Three names are used up even when compiling fails. With the counter at 1 the shaders get
        // 1 and 2, the program 3, and the next object 4.
        out.mVertexShader = mNextName++;
        out.mFragmentShader = mNextName++;
        out.mProgram = mNextName++;
        // The explicit length allows text without a terminator, and a null text becomes an empty
        // string instead of being read.
        const std::string vertexText(vertex ? vertex : "", vertex ? vertexLength : 0);
        const std::string fragmentText(fragment ? fragment : "", fragment ? fragmentLength : 0);
        // The empty check is needed because searching for an empty string succeeds in every text,
        // which would make every shader fail.
        const bool vertexFails = !mFailingText.empty() && vertexText.find(mFailingText) != std::string::npos;
        const bool fragmentFails = !mFailingText.empty() && fragmentText.find(mFailingText) != std::string::npos;
        out.mVertexCompiled = !vertexFails;
        out.mFragmentCompiled = !fragmentFails;
        out.mLinked = !vertexFails && !fragmentFails;
        if (!out.mLinked)
            snprintf(out.mLog, sizeof(out.mLog), "0:1(1): error: %s", mFailingText.c_str());
        // Texts are kept for failed programs too, so a test can see what was submitted.
        mShaderTexts[out.mProgram] = vertexText + "|" + fragmentText;
        int32_t location = 0;
        // The list is not used up, so each later program gets the same uniforms until the test
        // changes it.
        for (const auto& [name, type] : mNextUniforms)
        {
            NActiveUniform uniform;
            snprintf(uniform.mName, sizeof(uniform.mName), "%s", name.c_str());
            uniform.mLocation = location;
            // The increment must stay after mLocation is set, so that location and index agree:
            // two uniforms get 0 and 1 in both fields.
            uniform.mIndex = static_cast<uint32_t>(location++);
            uniform.mArraySize = 1;
            uniform.mGLType = type;
            mProgramUniforms[out.mProgram].push_back(uniform);
        }
    }
    // The program's uniforms and shader texts stay in their maps, so they can still be examined
    // after deletion.
    void DeleteProgram(uint32_t program, uint32_t, uint32_t) override { Log("delete program %u", program); }
    void ListActiveUniforms(uint32_t program, NArray<NActiveUniform>& out) override
    {
        // Entries are added to what the caller's array already holds; an unknown program adds
        // none.
        for (const NActiveUniform& uniform : mProgramUniforms[program])
            out.Add(uniform);
    }
    int32_t GetUniformLocation(uint32_t program, const char* name) override
    {
        for (const NActiveUniform& uniform : mProgramUniforms[program])
        {
            if (strcmp(uniform.mName, name) == 0)
                return uniform.mLocation;
        }
        return -1;
    }
    void SetUniformInts(const NGLUniform& uniform, const int32_t* values, int32_t count) override
    {
        const int32_t location = uniform.mLocation;
        // Values are keyed by location alone, so programs sharing a location overwrite each
        // other's. Ints are exact as floats up to 16777216 in magnitude. The log line reads the
        // first value, so count must be at least 1.
        mUniformValues[location].assign(values, values + count);
        Log("uniform %d int %d x%d", location, values[0], count);
    }
    void SetUniformFloats(const NGLUniform& uniform, const float* values, int32_t count) override
    {
        const int32_t location = uniform.mLocation;
        mUniformValues[location].assign(values, values + count);
        Log("uniform %d float %g x%d", location, values[0], count);
    }
    void SetUniformVector(const NGLUniform& uniform, const float xyzw[4]) override
    {
        mUniformValues[uniform.mLocation].assign(xyzw, xyzw + 4);
        Log("uniform %d vector %g %g %g %g", uniform.mLocation, xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
    }
    // Array contents are not kept: after this call mUniformValues still holds whatever an earlier
    // call stored at the location.
    void SetUniformVectors(const NGLUniform& uniform, const float*, int32_t count) override
    {
        Log("uniform %d vectors x%d", uniform.mLocation, count);
    }
    void SetUniformMatrix(const NGLUniform& uniform, const float values[16]) override
    {
        // The line shows only the first element, so a test of the whole matrix has to look in
        // mUniformValues.
        mUniformValues[uniform.mLocation].assign(values, values + 16);
        Log("uniform %d matrix %g", uniform.mLocation, values[0]);
    }
    void SetUniformMatrices(const NGLUniform& uniform, const float*, int32_t count) override
    {
        Log("uniform %d matrices x%d", uniform.mLocation, count);
    }

    // The calls so far, and forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        // Swapping with an empty vector clears the list, so each Take covers just the calls since
        // the previous one.
        out.swap(mCalls);
        return out;
    }
    // The calls so far that start with prefix.
    std::vector<std::string> Calls(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : mCalls)
        {
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        }
        return out;
    }

    std::vector<std::string> mCalls;
    std::vector<std::pair<std::string, uint32_t>> mNextUniforms; // name, GL type
    // While this is empty, every shader compiles.
    std::string mFailingText;
    std::map<uint32_t, std::vector<NActiveUniform>> mProgramUniforms;
    std::map<uint32_t, std::string> mShaderTexts;        // program -> "vertex|fragment"
    std::map<int32_t, std::vector<float>> mUniformValues; // location -> last values (ints as floats)
    std::map<uint32_t, std::vector<uint8_t>> mPixels;      // texture name -> RGBA bytes
    std::map<uint32_t, std::vector<uint8_t>> mBufferBytes; // buffer name -> contents
    uint32_t mNextName = 1;
    bool mContextWorks = true;
    // Buffer mappings, which write no line: streams rewritten per draw map often.
    uint32_t mMapCount = 0;
    uint32_t mUnmapCount = 0;
    bool mMappedWriteOnly = false; // any mapping asked for write-only access
    size_t mMappedBytes = 0;       // of all mappings

private:
    // The implicit object pointer counts as argument 1, so the format is argument 2 and its values
    // start at 3.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // A longer line is cut to 255 characters, which can drop the last sizes of a texture with
        // many levels.
        char line[256];
        va_list args;
        va_start(args, format);
        vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        mCalls.push_back(line);
    }
};
