#pragma once
// Stands between a drawing device and OpenGL: it puts a function of its own
// in every entry of the device's table of OpenGL functions (NGLEntryPoints of
// the OpenGL device, D3D9GLEntryPoints of the Direct3D layer's device), which
// counts the call and passes it on. Besides counting calls by function, draws
// and read-backs (glGet*, glReadPixels), it keeps its own model of what the
// calls set (states, bindings, the program, attribute arrays, texture and
// sampler parameters, uniform values) and counts a call that sets one of them
// to the value it already has as redundant. The model knows only what it saw:
// the first call that sets a value is never redundant. It also weighs what
// buffer writes cost against what the draws use: the bytes mapped (or, for a
// device that uploads instead, given to glBufferSubData), and of those the
// bytes a draw read (up to the highest vertex its indices name, in every
// enabled attribute array fed from the written buffer) before the buffer was
// written again; and it counts texture-unit selections that the next one
// overrode before any call acted on the unit, and programs made current
// that drew nothing before the next glUseProgram. Indices are known from the data
// given to glBufferData or glBufferSubData (or read back once from a buffer
// made before the counter), not from writes through a mapping. One counter at
// a time, main thread only; it allocates only when it meets a value or buffer
// it has not seen before.

#include "d3d9/layer/d3d/D3D9GLEntryPoints.h"
#include "render/gl/NGLEntryPoints.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

// The functions of the Direct3D layer's table that the OpenGL device's lacks.
#define VELK_GL_DIRECT3D_ONLY_FUNCTIONS(X)                                                                            \
    X(BindAttribLocation, glBindAttribLocation)                                                                       \
    X(BufferSubData, glBufferSubData)                                                                                 \
    X(ClientWaitSync, glClientWaitSync)                                                                               \
    X(CompressedTexSubImage2D, glCompressedTexSubImage2D)                                                             \
    X(DeleteSync, glDeleteSync)                                                                                       \
    X(FenceSync, glFenceSync)                                                                                         \
    X(Finish, glFinish)                                                                                               \
    X(ReadPixels, glReadPixels)                                                                                       \
    X(TexSubImage2D, glTexSubImage2D)                                                                                 \
    X(Uniform2fv, glUniform2fv)                                                                                       \
    X(Uniform2iv, glUniform2iv)                                                                                       \
    X(Uniform3fv, glUniform3fv)                                                                                       \
    X(Uniform3iv, glUniform3iv)                                                                                       \
    X(Uniform4iv, glUniform4iv)

// Every function either table holds.
enum class GLFunction : uint16_t
{
#define VELK_GL_FUNCTION_ENUM(entry, function) entry,
    VELK_GL_ENTRY_POINTS(VELK_GL_FUNCTION_ENUM) VELK_GL_DIRECT3D_ONLY_FUNCTIONS(VELK_GL_FUNCTION_ENUM)
#undef VELK_GL_FUNCTION_ENUM
        kCount
};

inline const char* GLFunctionName(GLFunction function)
{
    static const char* const kNames[] = {
#define VELK_GL_FUNCTION_NAME(entry, function) "gl" #entry,
        VELK_GL_ENTRY_POINTS(VELK_GL_FUNCTION_NAME) VELK_GL_DIRECT3D_ONLY_FUNCTIONS(VELK_GL_FUNCTION_NAME)
#undef VELK_GL_FUNCTION_NAME
    };
    return kNames[static_cast<size_t>(function)];
}

class GLCallCounter
{
public:
    // One call's arguments as numbers: integers and enums as themselves,
    // floating-point values by their bits, pointers by their address.
    struct Argument
    {
        int64_t mInteger = 0;
        double mReal = 0.0;
        const void* mPointer = nullptr;
    };

    explicit GLCallCounter(NGLEntryPoints& table) : mTable(&table), mReal(table)
    {
        sActive = this;
        Install(table);
    }
    explicit GLCallCounter(D3D9GLEntryPoints& table) : mD3D9Table(&table), mD3D9Real(table)
    {
        sActive = this;
        Install(table);
    }
    // A device's table: the OpenGL device's.
    template <class Device>
    explicit GLCallCounter(Device& device) : GLCallCounter(device.GetEntryPoints())
    {
    }
    ~GLCallCounter()
    {
        if (mTable)
            *mTable = mReal;
        if (mD3D9Table)
            *mD3D9Table = mD3D9Real;
        sActive = nullptr;
    }
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    // Zeroes the counts; the model of the state stays. Mappings made before
    // count neither their bytes nor what is drawn from them.
    void ResetCounts()
    {
        mCalls = mDraws = mGets = mRedundant = mRedundantUniforms = 0;
        mByFunction.fill(0);
        mRedundantByFunction.fill(0);
        mMappedBytes = mDrawnClosed = mUnusedUnitSelections = mIdlePrograms = 0;
        for (auto& [name, buffer] : mBuffers)
            buffer.mMapEnd = buffer.mMapStart = buffer.mDrawnEnd = 0;
    }

    uint64_t GetCalls() const { return mCalls; }
    uint64_t GetDraws() const { return mDraws; }
    // glGet* calls: read-backs and look-ups of names.
    uint64_t GetGets() const { return mGets; }
    // Calls that set a state, binding, program, attribute array, texture or
    // sampler parameter to the value it had.
    uint64_t GetRedundantStates() const { return mRedundant; }
    // Uniform uploads of the value the uniform held.
    uint64_t GetRedundantUniforms() const { return mRedundantUniforms; }
    uint64_t GetCalls(GLFunction function) const { return mByFunction[static_cast<size_t>(function)]; }
    // Bytes of buffers mapped, and of those the bytes draws read.
    uint64_t GetMappedBytes() const { return mMappedBytes; }
    uint64_t GetDrawnBytes() const
    {
        uint64_t drawn = mDrawnClosed;
        for (const auto& [name, buffer] : mBuffers)
            drawn += buffer.DrawnOfMapping();
        return drawn;
    }
    // glActiveTexture calls that the next one overrode before anything acted
    // on the unit (a bind, a texture parameter, an upload or read-back).
    uint64_t GetUnusedUnitSelections() const { return mUnusedUnitSelections; }
    // glUseProgram calls of a program that drew nothing before the next one.
    uint64_t GetIdlePrograms() const { return mIdlePrograms; }
    uint64_t GetRedundant(GLFunction function) const { return mRedundantByFunction[static_cast<size_t>(function)]; }

    // "glBindBuffer 12 (3 redundant), ..." for every function called, most first.
    std::string Describe() const
    {
        std::vector<std::pair<uint64_t, size_t>> order;
        for (size_t i = 0; i < mByFunction.size(); ++i)
        {
            if (mByFunction[i] > 0)
                order.emplace_back(mByFunction[i], i);
        }
        std::sort(order.rbegin(), order.rend());
        std::string text;
        for (const auto& [count, index] : order)
        {
            text += (text.empty() ? "" : ", ") + std::string(GLFunctionName(GLFunction(index))) + " " +
                    std::to_string(count);
            if (mRedundantByFunction[index] > 0)
                text += " (" + std::to_string(mRedundantByFunction[index]) + " redundant)";
        }
        return text;
    }

    template <class... Args>
    void Observe(GLFunction function, const Args&... args)
    {
        const Argument list[] = {ToArgument(args)..., Argument{}};
        Note(function, list);
    }

    static GLCallCounter* sActive;

private:
    enum class Family : uint16_t
    {
        kCapability,
        kDepthMask,
        kColorMask,
        kStencilMask,
        kDepthFunc,
        kBlendFunc,
        kAlphaFunc,
        kPolygonMode,
        kFrontFace,
        kCullFace,
        kPolygonOffset,
        kViewport,
        kScissor,
        kDepthRange,
        kClearColor,
        kClearDepth,
        kClearStencil,
        kPixelStore,
        kHint,
        kDrawFramebuffer,
        kReadFramebuffer,
        kRenderbuffer,
        kBuffer,
        kProgram,
        kActiveTexture,
        kTextureBinding,
        kAttributeEnabled,
        kAttributePointer,
        kTextureParameter,
        kUniform,
    };
    using Key = std::tuple<Family, int64_t, int64_t, int64_t>;
    // A buffer object: its size, an index buffer's indices, and its last
    // mapping counted with how far draws read into it.
    struct Buffer
    {
        int64_t DrawnOfMapping() const
        {
            return std::max<int64_t>(0, std::min(mDrawnEnd, mMapEnd) - mMapStart);
        }

        bool mKnown = false; // made, filled or read back under the counter
        int64_t mBytes = 0;
        std::vector<uint8_t> mIndices;
        bool mIndicesKnown = false;
        int64_t mMapStart = 0;
        int64_t mMapEnd = 0; // 0: no mapping counted
        int64_t mDrawnEnd = 0;
    };
    struct Value
    {
        std::array<int64_t, 20> mWords{}; // a uniform: its kind, then up to 16 words
        bool operator==(const Value& other) const { return mWords == other.mWords; }
    };

    template <class T>
    static Argument ToArgument(const T& value)
    {
        Argument argument;
        if constexpr (std::is_pointer_v<T>)
            argument.mPointer = reinterpret_cast<const void*>(value);
        else if constexpr (std::is_floating_point_v<T>)
            argument.mReal = static_cast<double>(value);
        else
            argument.mInteger = static_cast<int64_t>(value);
        return argument;
    }

    static int64_t Bits(double value)
    {
        int64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // True when key held value already; it holds value afterwards.
    bool Set(const Key& key, const Value& value)
    {
        auto found = mModel.find(key);
        if (found != mModel.end() && found->second == value)
            return true;
        if (found != mModel.end())
            found->second = value;
        else
            mModel.emplace(key, value);
        return false;
    }

    static Value Words(std::initializer_list<int64_t> words)
    {
        Value value;
        std::copy(words.begin(), words.end(), value.mWords.begin());
        return value;
    }

    int64_t Current(Family family, int64_t a = 0) const
    {
        const auto found = mModel.find(Key{family, a, 0, 0});
        return found != mModel.end() ? found->second.mWords[0] : 0;
    }

    // Bindings to a deleted object go back to none, as OpenGL does.
    void Unbind(Family family, int64_t name)
    {
        for (auto& [key, value] : mModel)
        {
            if (std::get<0>(key) == family && value.mWords[0] == name)
                value.mWords[0] = 0;
        }
    }

    void Forget(Family family, int64_t first)
    {
        for (auto it = mModel.begin(); it != mModel.end();)
        {
            if (std::get<0>(it->first) == family && std::get<1>(it->first) == first)
                it = mModel.erase(it);
            else
                ++it;
        }
    }

    // A uniform upload: count values of words each from pointer (floats or ints).
    bool SetUniform(int64_t location, int64_t kind, int64_t count, int64_t words, const void* pointer)
    {
        const int64_t total = count * words;
        if (total > 16 || count < 1)
        {
            Forget(Family::kUniform, Current(Family::kProgram));
            return false;
        }
        Value value;
        value.mWords[0] = kind;
        for (int64_t i = 0; i < total; ++i)
        {
            uint32_t word = 0;
            std::memcpy(&word, static_cast<const uint8_t*>(pointer) + i * 4, 4);
            value.mWords[size_t(i + 1)] = word;
        }
        return Set(Key{Family::kUniform, Current(Family::kProgram), location, 0}, value);
    }

    bool SetUniformScalars(int64_t location, int64_t kind, std::initializer_list<float> values)
    {
        return SetUniform(location, kind, 1, int64_t(values.size()), values.begin());
    }

    // What mappings, draws and unit selections tell of the bytes mapped and
    // drawn and of unused selections.
    void NoteBytesAndUnits(GLFunction function, const Argument* a)
    {
        const auto i = [&](int n) { return a[n].mInteger; };
        switch (function)
        {
        case GLFunction::DrawArrays:
            NoteDrawnVertices(i(1) + i(2));
            mProgramIdle = false;
            break;
        case GLFunction::DrawElements:
            NoteDrawnVertices(IndexedVertices(i(1), i(2), reinterpret_cast<uintptr_t>(a[3].mPointer)));
            mProgramIdle = false;
            break;
        case GLFunction::BufferData:
        {
            Buffer& buffer = mBuffers[BoundName(i(0))];
            CloseMapping(buffer);
            buffer.mKnown = true;
            buffer.mBytes = i(1);
            buffer.mIndicesKnown = i(0) == GL_ELEMENT_ARRAY_BUFFER && a[2].mPointer != nullptr;
            if (buffer.mIndicesKnown)
            {
                const auto* bytes = static_cast<const uint8_t*>(a[2].mPointer);
                buffer.mIndices.assign(bytes, bytes + i(1));
            }
            else
                buffer.mIndices.clear();
            break;
        }
        case GLFunction::BufferSubData:
            NoteWrite(i(0), i(1), i(2), static_cast<const uint8_t*>(a[3].mPointer));
            break;
        case GLFunction::MapBuffer:
            NoteWrite(i(0), 0, BoundBuffer(i(0)).mBytes, nullptr);
            break;
        case GLFunction::MapBufferRange:
            NoteWrite(i(0), i(1), i(2), nullptr);
            break;
        case GLFunction::ActiveTexture:
            mUnusedUnitSelections += mUnitSelectionPending ? 1 : 0;
            mUnitSelectionPending = true;
            break;
        case GLFunction::UseProgram:
            mIdlePrograms += mProgramIdle ? 1 : 0;
            mProgramIdle = i(0) != 0;
            break;
        case GLFunction::BindTexture:
        case GLFunction::TexParameteri:
        case GLFunction::TexParameterfv:
        case GLFunction::TexImage2D:
        case GLFunction::TexSubImage2D:
        case GLFunction::CompressedTexImage2D:
        case GLFunction::CompressedTexSubImage2D:
        case GLFunction::GetTexImage:
        case GLFunction::GenerateMipmap:
            mUnitSelectionPending = false;
            break;
        default:
            break;
        }
    }

    void Note(GLFunction function, const Argument* a)
    {
        ++mCalls;
        ++mByFunction[static_cast<size_t>(function)];
        bool redundant = false;
        bool uniform = false;
        const auto i = [&](int n) { return a[n].mInteger; };
        const auto r = [&](int n) { return Bits(a[n].mReal); };
        NoteBytesAndUnits(function, a);
        switch (function)
        {
        case GLFunction::DrawArrays:
        case GLFunction::DrawElements:
            ++mDraws;
            break;
        case GLFunction::GetActiveUniform:
        case GLFunction::GetAttribLocation:
        case GLFunction::GetBooleanv:
        case GLFunction::GetIntegerv:
        case GLFunction::GetProgramInfoLog:
        case GLFunction::GetProgramiv:
        case GLFunction::GetShaderInfoLog:
        case GLFunction::GetShaderiv:
        case GLFunction::GetTexImage:
        case GLFunction::GetUniformLocation:
        case GLFunction::ReadPixels:
            ++mGets;
            break;
        case GLFunction::Enable:
        case GLFunction::Disable:
            redundant = Set(Key{Family::kCapability, i(0), 0, 0}, Words({function == GLFunction::Enable}));
            break;
        case GLFunction::DepthMask:
            redundant = Set(Key{Family::kDepthMask, 0, 0, 0}, Words({i(0)}));
            break;
        case GLFunction::ColorMask:
            redundant = Set(Key{Family::kColorMask, 0, 0, 0}, Words({i(0), i(1), i(2), i(3)}));
            break;
        case GLFunction::StencilMask:
            redundant = Set(Key{Family::kStencilMask, 0, 0, 0}, Words({i(0)}));
            break;
        case GLFunction::DepthFunc:
            redundant = Set(Key{Family::kDepthFunc, 0, 0, 0}, Words({i(0)}));
            break;
        case GLFunction::BlendFunc:
            redundant = Set(Key{Family::kBlendFunc, 0, 0, 0}, Words({i(0), i(1)}));
            break;
        case GLFunction::AlphaFunc:
            redundant = Set(Key{Family::kAlphaFunc, 0, 0, 0}, Words({i(0), r(1)}));
            break;
        case GLFunction::PolygonMode:
            redundant = Set(Key{Family::kPolygonMode, i(0), 0, 0}, Words({i(1)}));
            break;
        case GLFunction::FrontFace:
            redundant = Set(Key{Family::kFrontFace, 0, 0, 0}, Words({i(0)}));
            break;
        case GLFunction::CullFace:
            redundant = Set(Key{Family::kCullFace, 0, 0, 0}, Words({i(0)}));
            break;
        case GLFunction::PolygonOffset:
            redundant = Set(Key{Family::kPolygonOffset, 0, 0, 0}, Words({r(0), r(1)}));
            break;
        case GLFunction::Viewport:
            redundant = Set(Key{Family::kViewport, 0, 0, 0}, Words({i(0), i(1), i(2), i(3)}));
            break;
        case GLFunction::Scissor:
            redundant = Set(Key{Family::kScissor, 0, 0, 0}, Words({i(0), i(1), i(2), i(3)}));
            break;
        case GLFunction::DepthRange:
            redundant = Set(Key{Family::kDepthRange, 0, 0, 0}, Words({r(0), r(1)}));
            break;
        case GLFunction::ClearColor:
            redundant = Set(Key{Family::kClearColor, 0, 0, 0}, Words({r(0), r(1), r(2), r(3)}));
            break;
        case GLFunction::ClearDepth:
            redundant = Set(Key{Family::kClearDepth, 0, 0, 0}, Words({r(0)}));
            break;
        case GLFunction::ClearStencil:
            redundant = Set(Key{Family::kClearStencil, 0, 0, 0}, Words({i(0)}));
            break;
        case GLFunction::PixelStorei:
            redundant = Set(Key{Family::kPixelStore, i(0), 0, 0}, Words({i(1)}));
            break;
        case GLFunction::Hint:
            redundant = Set(Key{Family::kHint, i(0), 0, 0}, Words({i(1)}));
            break;
        case GLFunction::BindFramebuffer:
        {
            const bool draw = i(0) != GL_READ_FRAMEBUFFER;
            const bool read = i(0) != GL_DRAW_FRAMEBUFFER;
            bool same = true;
            if (draw)
                same = Set(Key{Family::kDrawFramebuffer, 0, 0, 0}, Words({i(1)})) && same;
            if (read)
                same = Set(Key{Family::kReadFramebuffer, 0, 0, 0}, Words({i(1)})) && same;
            redundant = same;
            break;
        }
        case GLFunction::BindRenderbuffer:
            redundant = Set(Key{Family::kRenderbuffer, 0, 0, 0}, Words({i(1)}));
            break;
        case GLFunction::BindBuffer:
            redundant = Set(Key{Family::kBuffer, i(0), 0, 0}, Words({i(1)}));
            break;
        case GLFunction::UseProgram:
            redundant = Set(Key{Family::kProgram, 0, 0, 0}, Words({i(0)}));
            break;
        case GLFunction::ActiveTexture:
            redundant = Set(Key{Family::kActiveTexture, 0, 0, 0}, Words({i(0)}));
            break;
        case GLFunction::BindTexture:
            redundant = Set(Key{Family::kTextureBinding, Current(Family::kActiveTexture), i(0), 0}, Words({i(1)}));
            break;
        case GLFunction::EnableVertexAttribArray:
        case GLFunction::DisableVertexAttribArray:
            redundant = Set(Key{Family::kAttributeEnabled, i(0), 0, 0},
                            Words({function == GLFunction::EnableVertexAttribArray}));
            break;
        case GLFunction::VertexAttribPointer:
            redundant = Set(Key{Family::kAttributePointer, i(0), 0, 0},
                            Words({Current(Family::kBuffer, GL_ARRAY_BUFFER), i(1), i(2), i(3), i(4),
                                   int64_t(reinterpret_cast<uintptr_t>(a[5].mPointer))}));
            break;
        case GLFunction::TexParameteri:
            redundant = Set(Key{Family::kTextureParameter, BoundTexture(i(0)), i(1), 0}, Words({i(2)}));
            break;
        case GLFunction::TexParameterfv:
        {
            const auto* values = static_cast<const GLfloat*>(a[2].mPointer);
            const int count = i(1) == GL_TEXTURE_BORDER_COLOR ? 4 : 1;
            Value value;
            for (int n = 0; n < count; ++n)
                value.mWords[size_t(n)] = Bits(values[n]);
            redundant = Set(Key{Family::kTextureParameter, BoundTexture(i(0)), i(1), 0}, value);
            break;
        }
        case GLFunction::Uniform1i:
        {
            const GLint value = GLint(i(1));
            redundant = SetUniform(i(0), 1, 1, 1, &value);
            uniform = true;
            break;
        }
        case GLFunction::Uniform1iv:
            redundant = SetUniform(i(0), 1, i(1), 1, a[2].mPointer);
            uniform = true;
            break;
        case GLFunction::Uniform1fv:
            redundant = SetUniform(i(0), 2, i(1), 1, a[2].mPointer);
            uniform = true;
            break;
        case GLFunction::Uniform2f:
            redundant = SetUniformScalars(i(0), 2, {float(a[1].mReal), float(a[2].mReal)});
            uniform = true;
            break;
        case GLFunction::Uniform3f:
            redundant = SetUniformScalars(i(0), 2, {float(a[1].mReal), float(a[2].mReal), float(a[3].mReal)});
            uniform = true;
            break;
        case GLFunction::Uniform4f:
            redundant = SetUniformScalars(
                i(0), 2, {float(a[1].mReal), float(a[2].mReal), float(a[3].mReal), float(a[4].mReal)});
            uniform = true;
            break;
        case GLFunction::Uniform2iv:
        case GLFunction::Uniform3iv:
        case GLFunction::Uniform4iv:
        {
            const int64_t words = function == GLFunction::Uniform2iv ? 2 : function == GLFunction::Uniform3iv ? 3 : 4;
            redundant = SetUniform(i(0), 1, i(1), words, a[2].mPointer);
            uniform = true;
            break;
        }
        case GLFunction::Uniform2fv:
        case GLFunction::Uniform3fv:
            redundant = SetUniform(i(0), 2, i(1), function == GLFunction::Uniform2fv ? 2 : 3, a[2].mPointer);
            uniform = true;
            break;
        case GLFunction::Uniform4fv:
            redundant = SetUniform(i(0), 2, i(1), 4, a[2].mPointer);
            uniform = true;
            break;
        case GLFunction::UniformMatrix2fv:
            redundant = SetUniform(i(0), 2, i(1), 4, a[3].mPointer);
            uniform = true;
            break;
        case GLFunction::UniformMatrix3fv:
            redundant = SetUniform(i(0), 2, i(1), 9, a[3].mPointer);
            uniform = true;
            break;
        case GLFunction::UniformMatrix4fv:
            redundant = SetUniform(i(0), 2, i(1), 16, a[3].mPointer);
            uniform = true;
            break;
        case GLFunction::DeleteTextures:
        case GLFunction::DeleteBuffers:
        case GLFunction::DeleteFramebuffers:
        case GLFunction::DeleteRenderbuffers:
        {
            const auto* names = static_cast<const GLuint*>(a[1].mPointer);
            for (int64_t n = 0; n < i(0); ++n)
                Deleted(function, names[n]);
            break;
        }
        case GLFunction::DeleteProgram:
            Forget(Family::kUniform, i(0));
            break;
        default:
            break;
        }
        if (redundant)
        {
            ++mRedundantByFunction[static_cast<size_t>(function)];
            ++(uniform ? mRedundantUniforms : mRedundant);
        }
    }

    // The buffer bound to target, as OpenGL holds it before the call. One
    // made before the counter has its size and an index buffer its indices
    // read from OpenGL once. These reads go straight to OpenGL, uncounted.
    static GLint BoundName(int64_t target)
    {
        GLint name = 0;
        glGetIntegerv(target == GL_ELEMENT_ARRAY_BUFFER ? GL_ELEMENT_ARRAY_BUFFER_BINDING : GL_ARRAY_BUFFER_BINDING,
                      &name);
        return name;
    }

    Buffer& BoundBuffer(int64_t target)
    {
        const bool indices = target == GL_ELEMENT_ARRAY_BUFFER;
        const GLint name = BoundName(target);
        Buffer& buffer = mBuffers[name];
        if (buffer.mKnown || name == 0)
            return buffer;
        buffer.mKnown = true;
        GLint size = 0;
        glGetBufferParameteriv(GLenum(target), GL_BUFFER_SIZE, &size);
        buffer.mBytes = size;
        if (indices && size > 0)
        {
            buffer.mIndices.resize(size_t(size));
            glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, size, buffer.mIndices.data());
            buffer.mIndicesKnown = true;
        }
        return buffer;
    }

    // What draws read of the buffer's counted mapping goes to the total.
    void CloseMapping(Buffer& buffer)
    {
        mDrawnClosed += uint64_t(buffer.DrawnOfMapping());
        buffer.mMapStart = buffer.mMapEnd = buffer.mDrawnEnd = 0;
    }

    // A write of bytes at offset of the buffer bound to target, through a
    // mapping (data null: the bytes are not seen) or from data.
    void NoteWrite(int64_t target, int64_t offset, int64_t bytes, const uint8_t* data)
    {
        Buffer& buffer = BoundBuffer(target);
        CloseMapping(buffer);
        mMappedBytes += uint64_t(std::max<int64_t>(bytes, 0));
        buffer.mMapStart = offset;
        buffer.mMapEnd = offset + bytes;
        if (target != GL_ELEMENT_ARRAY_BUFFER)
            return;
        // Indices stay known where the rest of the buffer was known or the
        // write covers it all.
        const bool whole = offset == 0 && bytes >= buffer.mBytes;
        if (!data || offset < 0 || bytes < 0 || offset + bytes > buffer.mBytes || !(buffer.mIndicesKnown || whole))
        {
            buffer.mIndicesKnown = false;
            return;
        }
        buffer.mIndices.resize(size_t(buffer.mBytes));
        std::memcpy(buffer.mIndices.data() + offset, data, size_t(bytes));
        buffer.mIndicesKnown = true;
    }

    // One past the highest vertex that count indices of type from byte
    // offset of the bound index buffer name; 0 when they are not known.
    int64_t IndexedVertices(int64_t count, int64_t type, uintptr_t offset)
    {
        const Buffer& buffer = BoundBuffer(GL_ELEMENT_ARRAY_BUFFER);
        const size_t size = type == GL_UNSIGNED_BYTE ? 1 : type == GL_UNSIGNED_SHORT ? 2 : 4;
        if (!buffer.mIndicesKnown || count < 1 || offset + size * size_t(count) > buffer.mIndices.size())
            return 0;
        int64_t highest = 0;
        for (int64_t n = 0; n < count; ++n)
        {
            uint32_t index = 0;
            std::memcpy(&index, &buffer.mIndices[offset + size * size_t(n)], size);
            highest = std::max<int64_t>(highest, index);
        }
        return highest + 1;
    }

    static int64_t TypeBytes(int64_t type)
    {
        switch (type)
        {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        default:
            return 4;
        }
    }

    // A draw read vertices of every enabled attribute array, as OpenGL holds
    // them (read straight from it, uncounted).
    void NoteDrawnVertices(int64_t vertices)
    {
        if (vertices < 1)
            return;
        for (GLuint location = 0; location < 16; ++location)
        {
            GLint enabled = 0, name = 0, components = 0, type = 0, stride = 0;
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &name);
            const auto found = enabled ? mBuffers.find(name) : mBuffers.end();
            if (found == mBuffers.end() || found->second.mMapEnd == 0)
                continue;
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
            glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            void* offset = nullptr;
            glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
            // An array of BGRA colours gives GL_BGRA as its size.
            const int64_t element = (components == GL_BGRA ? 4 : components) * TypeBytes(type);
            const int64_t step = stride > 0 ? stride : element;
            const int64_t end = int64_t(reinterpret_cast<uintptr_t>(offset)) + (vertices - 1) * step + element;
            found->second.mDrawnEnd = std::max(found->second.mDrawnEnd, end);
        }
    }

    int64_t BoundTexture(int64_t target) const
    {
        const auto found = mModel.find(Key{Family::kTextureBinding, Current(Family::kActiveTexture), target, 0});
        return found != mModel.end() ? found->second.mWords[0] : 0;
    }

    void Deleted(GLFunction function, GLuint name)
    {
        switch (function)
        {
        case GLFunction::DeleteTextures:
            Unbind(Family::kTextureBinding, name);
            Forget(Family::kTextureParameter, name);
            break;
        case GLFunction::DeleteBuffers:
            if (const auto found = mBuffers.find(name); found != mBuffers.end())
            {
                CloseMapping(found->second);
                mBuffers.erase(found);
            }
            Unbind(Family::kBuffer, name);
            for (auto it = mModel.begin(); it != mModel.end();)
            {
                if (std::get<0>(it->first) == Family::kAttributePointer && it->second.mWords[0] == name)
                    it = mModel.erase(it);
                else
                    ++it;
            }
            break;
        case GLFunction::DeleteFramebuffers:
            Unbind(Family::kDrawFramebuffer, name);
            Unbind(Family::kReadFramebuffer, name);
            break;
        default:
            Unbind(Family::kRenderbuffer, name);
            break;
        }
    }

    // The table's own entries, which the counter calls.
    const NGLEntryPoints& RealOf(const NGLEntryPoints*) const { return mReal; }
    const D3D9GLEntryPoints& RealOf(const D3D9GLEntryPoints*) const { return mD3D9Real; }

    template <class Table, auto Entry, GLFunction Id, class Pointer>
    struct Hook;
    template <class Table, auto Entry, GLFunction Id, class R, class... A>
    struct Hook<Table, Entry, Id, R (*)(A...)>
    {
        static R Call(A... args)
        {
            GLCallCounter& counter = *sActive;
            counter.Observe(Id, args...);
            return (counter.RealOf(static_cast<const Table*>(nullptr)).*Entry)(args...);
        }
    };

    static void Install(NGLEntryPoints& table)
    {
#define VELK_GL_COUNTED_ENTRY(entry, function)                                                                        \
    table.entry = Hook<NGLEntryPoints, &NGLEntryPoints::entry, GLFunction::entry, decltype(table.entry)>::Call;
        VELK_GL_ENTRY_POINTS(VELK_GL_COUNTED_ENTRY)
#undef VELK_GL_COUNTED_ENTRY
    }

    static void Install(D3D9GLEntryPoints& table)
    {
#define VELK_GL_COUNTED_ENTRY(entry, function)                                                                        \
    table.entry = Hook<D3D9GLEntryPoints, &D3D9GLEntryPoints::entry, GLFunction::entry, decltype(table.entry)>::Call;
        VELK_D3D9_GL_ENTRY_POINTS(VELK_GL_COUNTED_ENTRY)
#undef VELK_GL_COUNTED_ENTRY
    }

    NGLEntryPoints* mTable = nullptr;          // the OpenGL device's, when counted
    NGLEntryPoints mReal;                      // its own entries
    D3D9GLEntryPoints* mD3D9Table = nullptr;   // the Direct3D layer's, when counted
    D3D9GLEntryPoints mD3D9Real;               // its own entries

    std::map<Key, Value> mModel;
    std::map<int64_t, Buffer> mBuffers; // by name
    uint64_t mMappedBytes = 0;
    uint64_t mDrawnClosed = 0; // of mappings since closed
    uint64_t mUnusedUnitSelections = 0;
    bool mUnitSelectionPending = false; // a unit was selected and nothing acted on it yet
    uint64_t mIdlePrograms = 0;
    bool mProgramIdle = false; // a program was made current and has not drawn yet
    uint64_t mCalls = 0;
    uint64_t mDraws = 0;
    uint64_t mGets = 0;
    uint64_t mRedundant = 0;
    uint64_t mRedundantUniforms = 0;
    std::array<uint64_t, size_t(GLFunction::kCount)> mByFunction{};
    std::array<uint64_t, size_t(GLFunction::kCount)> mRedundantByFunction{};
};

inline GLCallCounter* GLCallCounter::sActive = nullptr;
