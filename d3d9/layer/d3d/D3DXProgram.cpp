#include "d3d9/layer/d3d/D3DXProgram.h"

#include "d3d9/layer/d3d/D3D9GL.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

namespace
{
// Compiles one program; 0 with the log on failure.
GLuint CompileShader(const D3D9GLEntryPoints& gl, GLenum kind, const std::string& text, std::string& log)
{
    const GLuint shader = gl.CreateShader(kind);
    const GLchar* source = text.c_str();
    const auto length = GLint(std::min<size_t>(text.size(), INT32_MAX));
    gl.ShaderSource(shader, 1, &source, &length);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    char info[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
    log = std::string(kind == GL_VERTEX_SHADER ? "vertex program: " : "fragment program: ") + info;
    gl.DeleteShader(shader);
    return 0;
}

// The uniform the device sets before each draw; see D3D9GL::SetViewport.
constexpr const char* kPixelShift = "layerPixelShift";

// The pass's own main runs first; the postlude then moves the position to
// Direct3D's pixel centres and, into a render target, turns it upside down,
// and maps Direct3D's clip depth 0..w onto OpenGL's -w..w, so that what lies
// before the near plane is clipped and depth spans the viewport's range.
std::string WithPostlude(const std::string& text)
{
    size_t start = 0;
    if (text.compare(0, 8, "#version") == 0)
    {
        start = text.find('\n');
        start = start == std::string::npos ? text.size() : start + 1;
    }
    std::string out = text.substr(0, start);
    if (start == text.size() && !out.empty() && out.back() != '\n')
        out += '\n';
    out += "#define main passMain\n";
    out.append(text, start, std::string::npos);
    out += "\n#undef main\nuniform vec4 ";
    out += kPixelShift;
    out += ";\nvoid main()\n{\n    passMain();\n"
           "    gl_Position.xy += ";
    out += kPixelShift;
    out += ".xy * gl_Position.w;\n    gl_Position.y *= ";
    out += kPixelShift;
    out += ".z;\n    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n}\n";
    return out;
}

// The program in use (one context, main thread); null when none of ours is.
const D3DXProgram* gInUse = nullptr;
} // namespace

D3DXProgram::~D3DXProgram()
{
    if (!mProgram)
        return;
    if (gInUse == this)
        gInUse = nullptr;
    mGL->DeleteProgram(mProgram);
}

void D3DXProgram::SendShift(const float shift[4])
{
    const D3DXProgram* program = gInUse;
    if (!program || program->mShiftLocation < 0)
        return;
    if (program->mShiftKnown && std::memcmp(program->mShiftSent, shift, sizeof(program->mShiftSent)) == 0)
        return;
    program->mGL->Uniform4fv(program->mShiftLocation, 1, shift);
    std::memcpy(program->mShiftSent, shift, sizeof(program->mShiftSent));
    program->mShiftKnown = true;
}

bool D3DXProgram::Build(const D3D9GLEntryPoints& gl, const NFxoPass& pass, std::string& log)
{
    mGL = &gl;
    const GLuint vertex = CompileShader(gl, GL_VERTEX_SHADER, WithPostlude(pass.mVertexProgram), log);
    if (!vertex)
        return false;
    const GLuint fragment = CompileShader(gl, GL_FRAGMENT_SHADER, pass.mFragmentProgram, log);
    if (!fragment)
    {
        mGL->DeleteShader(vertex);
        return false;
    }
    mProgram = mGL->CreateProgram();
    mGL->AttachShader(mProgram, vertex);
    mGL->AttachShader(mProgram, fragment);
    for (const NFxoInput& input : pass.mInputs)
    {
        const int32_t location = D3D9GL::AttributeLocation(BYTE(input.mUsage), BYTE(input.mUsageIndex));
        if (location >= 0 && input.mUsage <= 0xFF && input.mUsageIndex <= 0xFF)
            mGL->BindAttribLocation(mProgram, GLuint(location), input.mName.c_str());
    }
    mGL->LinkProgram(mProgram);
    // The program keeps what it needs of its shaders.
    mGL->DeleteShader(vertex);
    mGL->DeleteShader(fragment);
    GLint linked = GL_FALSE;
    mGL->GetProgramiv(mProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        char text[1024] = {};
        mGL->GetProgramInfoLog(mProgram, sizeof(text) - 1, nullptr, text);
        log = std::string("linking: ") + text;
        return false;
    }

    GLint count = 0;
    mGL->GetProgramiv(mProgram, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        mGL->GetActiveUniform(mProgram, GLuint(i), sizeof(name) - 1, nullptr, &size, &type, name);
        // An array is reported as its first element: "name[0]".
        if (char* bracket = std::strchr(name, '['))
            *bracket = 0;
        Uniform uniform;
        uniform.mName = name;
        uniform.mLocation = mGL->GetUniformLocation(mProgram, name);
        uniform.mType = type;
        uniform.mSize = size;
        if (uniform.mLocation >= 0)
            mUniforms.push_back(std::move(uniform));
    }
    mShiftLocation = mGL->GetUniformLocation(mProgram, kPixelShift);
    // Each sampler reads the unit of its place in the pass.
    mGL->UseProgram(mProgram);
    gInUse = this;
    for (size_t unit = 0; unit < pass.mSamplers.size(); ++unit)
    {
        const GLint location = mGL->GetUniformLocation(mProgram, pass.mSamplers[unit].mName.c_str());
        if (location >= 0)
            mGL->Uniform1i(location, GLint(unit));
    }
    return true;
}

void D3DXProgram::Use() const
{
    if (gInUse == this)
        return;
    mGL->UseProgram(mProgram);
    gInUse = this;
}

void D3DXProgram::Upload(const std::string& name, const uint32_t* words, size_t elementWords, size_t elements,
                         bool integers)
{
    const auto found = std::find_if(mUniforms.begin(), mUniforms.end(),
                                    [&](const Uniform& uniform) { return uniform.mName == name; });
    if (found == mUniforms.end() || elementWords == 0)
        return;
    Uniform& uniform = *found;
    const auto count = GLsizei(std::min<size_t>(elements, size_t(std::max(uniform.mSize, 1))));
    // Each element cut to the uniform's own shape: columns of each of rows.
    int rows = 1;
    int columns = 1;
    bool matrix = false;
    bool integer = false;
    switch (uniform.mType)
    {
    case GL_FLOAT_VEC2:
        columns = 2;
        break;
    case GL_FLOAT_VEC3:
        columns = 3;
        break;
    case GL_FLOAT_VEC4:
        columns = 4;
        break;
    case GL_INT:
    case GL_BOOL:
        integer = true;
        break;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        integer = true, columns = 2;
        break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        integer = true, columns = 3;
        break;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        integer = true, columns = 4;
        break;
    case GL_FLOAT_MAT2:
        matrix = true, rows = columns = 2;
        break;
    case GL_FLOAT_MAT3:
        matrix = true, rows = columns = 3;
        break;
    case GL_FLOAT_MAT4:
        matrix = true, rows = columns = 4;
        break;
    case GL_FLOAT:
        break;
    default:
        return; // samplers are bound by unit
    }
    // A row of an element is 4 words apart in a matrix, else the element's.
    const size_t rowWords = matrix ? 4 : elementWords;
    // The scratch keeps its storage from upload to upload.
    std::vector<uint32_t>& packed = mPacked;
    packed.clear();
    packed.reserve(size_t(count) * size_t(rows * columns));
    for (GLsizei element = 0; element < count; ++element)
    {
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
            {
                const size_t at = size_t(element) * elementWords + size_t(row) * rowWords + size_t(column);
                uint32_t word = at < (size_t(element) + 1) * elementWords ? words[at] : 0;
                // Values set as integers feed float uniforms as numbers, and
                // floats feed integer uniforms the same way.
                if (integer != integers)
                {
                    if (integer)
                    {
                        float value = 0;
                        std::memcpy(&value, &word, 4);
                        const auto number = int32_t(value);
                        std::memcpy(&word, &number, 4);
                    }
                    else
                    {
                        int32_t number = 0;
                        std::memcpy(&number, &word, 4);
                        const auto value = float(number);
                        std::memcpy(&word, &value, 4);
                    }
                }
                packed.push_back(word);
            }
        }
    }
    // The program keeps its uniforms' values: one it holds is not sent again.
    if (uniform.mHeld == packed)
        return;
    uniform.mHeld = packed;
    const void* data = packed.data();
    const GLint location = uniform.mLocation;
    if (matrix)
    {
        const auto* values = static_cast<const GLfloat*>(data);
        if (rows == 2)
            mGL->UniformMatrix2fv(location, count, GL_FALSE, values);
        else if (rows == 3)
            mGL->UniformMatrix3fv(location, count, GL_FALSE, values);
        else
            mGL->UniformMatrix4fv(location, count, GL_FALSE, values);
        return;
    }
    if (integer)
    {
        const auto* values = static_cast<const GLint*>(data);
        if (columns == 1)
            mGL->Uniform1iv(location, count, values);
        else if (columns == 2)
            mGL->Uniform2iv(location, count, values);
        else if (columns == 3)
            mGL->Uniform3iv(location, count, values);
        else
            mGL->Uniform4iv(location, count, values);
        return;
    }
    const auto* values = static_cast<const GLfloat*>(data);
    if (columns == 1)
        mGL->Uniform1fv(location, count, values);
    else if (columns == 2)
        mGL->Uniform2fv(location, count, values);
    else if (columns == 3)
        mGL->Uniform3fv(location, count, values);
    else
        mGL->Uniform4fv(location, count, values);
}
