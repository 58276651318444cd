// The programs and uniforms of Marrowby's renderer device: OpenGL's still,
// on the context our Direct3D device made, through the NGLDevice member; a
// recording device has no context and they do nothing.

#include "platform/d3d9/d3d/D3D9Layer.h"
#include "platform/d3d9/render/ND3D9Device.h"
#include "render/NGLTechnique.h"
#include "render/VertexUsage.h"

#include <GL/glew.h>

#include <algorithm>
#include <iterator>

// Connects the pass's vertex attributes to Direct3D vertex elements in two stages: the first call
// for a program looks up one attribute location per usage and keeps them in mProgramInputs; every
// call then hands the whole set to the device. The cache is keyed by program name alone, so a
// later pass with the same program gets the locations found through the first pass's mAttributes.
void ND3D9Device::BindProgramInputs(const NGLPass& pass)
{
    if (!mContext)
        return;
    // Each program's locations are asked for once.
    auto known = std::find_if(mProgramInputs.begin(), mProgramInputs.end(),
                              [&](const ProgramInputs& inputs) { return inputs.mProgram == pass.mProgram; });
    if (known == mProgramInputs.end())
    {
        ProgramInputs inputs{pass.mProgram, {}};
        for (uint32_t usage = 0; usage < std::size(inputs.mLocations); ++usage)
        {
            // A usage the pass doesn't declare is stored as -1, the same value glGetAttribLocation
            // gives for a name that isn't an active attribute, so both cases look alike from here
            // on.
            const auto* attribute = pass.mAttributes.FindNode(usage);
            const char* name = attribute ? attribute->GetValue().GetText() : nullptr;
            inputs.mLocations[usage] = name ? glGetAttribLocation(pass.mProgram, name) : -1;
        }
        // Inserting can invalidate the iterator from the search, so known is taken from the
        // result; the loop below then serves new and cached programs alike.
        known = mProgramInputs.insert(mProgramInputs.end(), inputs);
    }
    // Usages at -1 are passed on too, so each call covers every slot and not just those this
    // program reads.
    for (uint32_t usage = 0; usage < std::size(known->mLocations); ++usage)
    {
        // The usage number is turned into the Usage and UsageIndex pair by which Direct3D names a
        // vertex element.
        const D3DVERTEXELEMENT9 element = DeclarationElement(0, usage, 4);
        D3D9SetVertexInput(mDevice, element.Usage, element.UsageIndex, known->mLocations[usage]);
    }
}

void ND3D9Device::UseProgram(uint32_t program)
{
    if (mContext)
        mPrograms.UseProgram(program);
}

// Without a context out is left exactly as the caller passed it, so it has to hold sensible values
// beforehand.
void ND3D9Device::BuildProgram(const char* vertexText, size_t vertexLength, const char* fragmentText,
                               size_t fragmentLength, NProgramBuild& out)
{
    if (mContext)
        mPrograms.BuildProgram(vertexText, vertexLength, fragmentText, fragmentLength, out);
}

// The cached locations go first, and even without a context; if the entry stayed,
// BindProgramInputs would match a reused name and bind the old program's locations.
void ND3D9Device::DeleteProgram(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader)
{
    // The name may come back for another program.
    std::erase_if(mProgramInputs, [program](const ProgramInputs& inputs) { return inputs.mProgram == program; });
    if (mContext)
        mPrograms.DeleteProgram(program, vertexShader, fragmentShader);
}

void ND3D9Device::ListActiveUniforms(uint32_t program, NArray<NActiveUniform>& out)
{
    if (mContext)
        mPrograms.ListActiveUniforms(program, out);
}

int32_t ND3D9Device::GetUniformLocation(uint32_t program, const char* name)
{
    // -1 is OpenGL's own answer for a uniform that isn't there, and its uniform calls silently
    // ignore that location.
    return mContext ? mPrograms.GetUniformLocation(program, name) : -1;
}

void ND3D9Device::SetUniformInts(int32_t location, const int32_t* values, int32_t count)
{
    if (mContext)
        mPrograms.SetUniformInts(location, values, count);
}

void ND3D9Device::SetUniformFloats(int32_t location, const float* values, int32_t count)
{
    if (mContext)
        mPrograms.SetUniformFloats(location, values, count);
}

void ND3D9Device::SetUniformVector(const NGLUniform& uniform, const float xyzw[4])
{
    if (mContext)
        mPrograms.SetUniformVector(uniform, xyzw);
}

void ND3D9Device::SetUniformVectors(int32_t location, const float* values, int32_t count)
{
    if (mContext)
        mPrograms.SetUniformVectors(location, values, count);
}

void ND3D9Device::SetUniformMatrix(const NGLUniform& uniform, const float values[16])
{
    if (mContext)
        mPrograms.SetUniformMatrix(uniform, values);
}

void ND3D9Device::SetUniformMatrices(int32_t location, const float* values, int32_t count)
{
    if (mContext)
        mPrograms.SetUniformMatrices(location, values, count);
}
