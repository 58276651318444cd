// The renderer's side of effects: reading an effect's technique files and
// building each pass's program on the device.

#include "render/NRenderer.h"

#include "core/NLog.h"
#include "core/TextFormat.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NRenderBackend.h"
#include "render/TechniqueFiles.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// The whole file; empty when it is missing (the stream manager reports that)
// or larger than a technique file may be (logged).
std::string ReadTechniqueFile(const std::string& name)
{
    NStreamMgr* streams = NStreamMgr::GetInstance();
    const int32_t size = streams->GetFileSize(name.c_str());
    if (size < 0)
        return std::string();
    // The size is checked before the read, so an oversized file costs no buffer; a file of exactly
    // kMaxTechniqueFileBytes is still read.
    if (size > kMaxTechniqueFileBytes)
    {
        ReportFileProblem(FormatTempString("Technique file %s is %d bytes, more than the %d read; taken as empty",
                                           name.c_str(), static_cast<int>(size),
                                           static_cast<int>(kMaxTechniqueFileBytes)));
        return std::string();
    }
    std::unique_ptr<char[]> buffer;
    int32_t read = -1;
    if (!streams->ReadFile(name.c_str(), false, read, buffer) || read < 0)
        return std::string();
    // The length is passed along because the buffer is taken as raw bytes: zero bytes in it
    // survive and no terminator is needed.
    return std::string(buffer.get(), static_cast<size_t>(read));
}

// Logs a failed build and shows it in a box when a person is there to close it.
void ReportBuildFailure(const char* title, const char* text)
{
    WriteLogLine(FormatTempString("%s: %s", title, text));
    PlatformShowMessageBox(title, text);
}
} // namespace

// The backend gets the first chance to make the effect; when it returns null, the technique files
// are used. The result is never null, because a null table from CreateEffect is still wrapped in
// an NEffect, and NShaderMgr relies on that when it calls its effects unchecked. The caller owns
// the result.
NEffect* NRenderer::MakeEffect(NHashedString id, const char* fileName)
{
    if (mBackend)
    {
        if (NEffect* effect = mBackend->CreateEffect(id, fileName))
            return effect;
    }
    return new NEffect(id, CreateEffect(fileName));
}

// Must run while the active binding still exists, since its mEffect is read here. The effect
// itself is only compared by address.
void NRenderer::ForgetEffect(const NEffect* effect)
{
    if (mActiveBinding && mActiveBinding->mEffect == effect)
        EndActiveTechnique();
    // Tested apart from the active technique, since an effect can be current with no technique
    // active. Both pointers go together, so no binding stays current without its effect.
    if (mCurrentEffect == effect)
    {
        mCurrentEffect = nullptr;
        mCurrentBinding = nullptr;
    }
}

// All or nothing: the table is returned only when each pass in it compiled and linked. Null means
// no file name, no backend, no technique list or a failed pass.
NGLTechniqueTable* NRenderer::CreateEffect(const char* fileName)
{
    if (!fileName || !mBackend)
        return nullptr;
    const size_t length = strlen(fileName);
    // Cuts the last four characters without looking at them: "__VELK_Default_HUD.fxo" has 22, so
    // the base is the first 18, "__VELK_Default_HUD", and the list is
    // "__VELK_Default_HUD_GLSL.xml". A name of four characters or fewer gives an empty base.
    const std::string base(fileName, length > 4 ? length - 4 : 0);
    const std::string listName = base + "_GLSL.xml";
    if (NStreamMgr::GetInstance()->FindSource(listName.c_str(), false) < 0)
        return nullptr;
    const std::string list = ReadTechniqueFile(listName);
    NGLTechniqueTable* table = ReadTechniqueList(list.data(), list.size());

    // Set once and never reset: the loops go on after a failure, so one load reports every broken
    // pass.
    bool failed = false;
    for (NGLTechnique* technique : table->mTechniques)
    {
        for (NGLPass* pass : technique->mPasses)
        {
            // The names in the list must match the file names: technique "T0" with pass "P0" reads
            // "__VELK_Default_HUD_T0_P0_VS.glsl".
            const std::string prefix = base + "_" + technique->mName.GetText() + "_" + pass->mName.GetText();
            const std::string vertexName = prefix + "_VS.glsl";
            const std::string fragmentName = prefix + "_PS.glsl";
            const std::string vertex = ReadTechniqueFile(vertexName);
            const std::string fragment = ReadTechniqueFile(fragmentName);
            // A missing state file arrives as an empty string, so ReadPassStates gets size 0 and
            // the pass does not count as failed.
            const std::string states = ReadTechniqueFile(prefix + "_State.ini");
            ReadPassStates(*pass, states.data(), states.size());

            NProgramBuild build;
            mBackend->BuildProgram(vertex.data(), vertex.size(), fragment.data(), fragment.size(), build);
            // Stored before the result is checked, so that whatever a failed build made is in the
            // table handed to ReleaseEffect.
            pass->mProgram = build.mProgram;
            pass->mVertexShader = build.mVertexShader;
            pass->mFragmentShader = build.mFragmentShader;
            // The extra 512 bytes hold the fixed text and the names. The log is printed last, so
            // an overlong message loses the end of the log first.
            char text[sizeof(build.mLog) + 512];
            const char* techniqueName = technique->mName.GetText();
            const char* passName = pass->mName.GetText();
            // One report for each pass, for the earliest stage that failed: if both shaders fail,
            // only the vertex shader is named.
            if (!build.mVertexCompiled)
            {
                snprintf(text, sizeof(text),
                         "Error in vertex shader compilation.\n\nSource file: %s\nTechnique: %s\nPass: %s\n\n%s",
                         vertexName.c_str(), techniqueName, passName, build.mLog);
                ReportBuildFailure("GLSL Shader Compile Error", text);
            }
            else if (!build.mFragmentCompiled)
            {
                snprintf(text, sizeof(text),
                         "Error in pixel shader compilation.\n\nSource file: %s\nTechnique: %s\nPass: %s\n\n%s",
                         fragmentName.c_str(), techniqueName, passName, build.mLog);
                ReportBuildFailure("GLSL Shader Compile Error", text);
            }
            else if (!build.mLinked)
            {
                snprintf(text, sizeof(text),
                         "Error in shader linking.\n\nSource files: %s / %s\nTechnique: %s\nPass: %s\n\n%s",
                         vertexName.c_str(), fragmentName.c_str(), techniqueName, passName, build.mLog);
                ReportBuildFailure("GLSL Program Link Error", text);
            }
            else
            {
                pass->CatalogueUniforms(*mBackend);
                continue;
            }
            // Reached from the three failure branches only; a pass that linked has already gone on
            // to the next.
            failed = true;
        }
    }
    if (!failed)
        return table;
    // A program that did not link would leave the previous one current and
    // draw with it: the whole effect stays out instead.
    ReportFileProblem(FormatTempString("Effect %s is left out: a pass did not build", fileName));
    ReleaseEffect(table);
    return nullptr;
}
