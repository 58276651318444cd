// The renderer on the OpenGL device: the context, the default state read
// back from GL, clears read back from the framebuffer, the reset after a size
// change, presentation, and a window another program destroyed.

#include "core/NArray.h"
#include "render/NGLTechnique.h"
#include "tests/render/gl/GLTestSupport.h"
#include "tests/support/AnotherClient.h"
#include "tests/support/GLCallCounter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The state the device sets for a width x height back buffer, and the GL
// defaults it keeps (blending off).
void ExpectDefaultState(int width, int height)
{
    struct StateCase
    {
        const char* name;
        GLenum pname;
        int count;
        std::array<int, 4> expected;
    };
    const StateCase cases[] = {
        {"viewport", GL_VIEWPORT, 4, {0, 0, width, height}},
        {"scissor box", GL_SCISSOR_BOX, 4, {0, 0, width, height}},
        {"scissor test", GL_SCISSOR_TEST, 1, {GL_TRUE}},
        {"depth test", GL_DEPTH_TEST, 1, {GL_TRUE}},
        {"depth write mask", GL_DEPTH_WRITEMASK, 1, {GL_TRUE}},
        {"blend", GL_BLEND, 1, {GL_FALSE}},
        {"cull face", GL_CULL_FACE, 1, {GL_TRUE}},
        {"cull face mode", GL_CULL_FACE_MODE, 1, {GL_BACK}},
        {"front face", GL_FRONT_FACE, 1, {GL_CCW}},
        {"unpack alignment", GL_UNPACK_ALIGNMENT, 1, {1}},
        {"pack alignment", GL_PACK_ALIGNMENT, 1, {1}},
    };
    for (const StateCase& state : cases)
    {
        const std::array<int, 4> actual = GetInts(state.pname);
        for (int i = 0; i < state.count; ++i)
            EXPECT_EQ(actual[i], state.expected[i]) << state.name << " [" << i << "]";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

std::string gResetCalls;
void OnPreReset()
{
    gResetCalls += "pre ";
}
void OnPostReset()
{
    gResetCalls += "post ";
}
void OnLostDevice()
{
    gResetCalls += "lost ";
}

class NGLDeviceTest : public GLRendererTest
{
protected:
    void TearDown() override
    {
        gResetCalls.clear();
        GLRendererTest::TearDown();
    }
};

TEST_F(NGLDeviceTest, InitCreatesCurrentContextWithFunctionsAndDefaultState)
{
    EXPECT_TRUE(mRenderer->IsInitialised());
    EXPECT_FALSE(mRenderer->IsDeviceLost());
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), static_cast<SDL_Window*>(mWindow->GetNativeHandle()));
    ASSERT_NE(glGetString(GL_VERSION), nullptr);
    // Entry points beyond OpenGL 1.1 come only through GLEW.
    EXPECT_NE(glGenBuffers, nullptr);
    EXPECT_NE(glCreateShader, nullptr);
    EXPECT_NE(glBlendFuncSeparate, nullptr);

    int width = 0;
    int height = 0;
    mWindow->GetSize(width, height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(mWindow->GetNativeHandle()), &width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    EXPECT_EQ(mRenderer->GetBackBufferWidth(), kWidth);
    EXPECT_EQ(mRenderer->GetBackBufferHeight(), kHeight);
    ExpectDefaultState(kWidth, kHeight);
}

TEST_F(NGLDeviceTest, ClearFillsTheWholeBackBufferAndRestoresTheWriteMasks)
{
    const uint8_t colours[][4] = {{255, 0, 0, 255}, {12, 200, 77, 255}, {128, 64, 250, 0}};
    for (const uint8_t* colour : colours)
    {
        // Masks a pass left behind: the clear writes through them and puts them
        // back. The stencil mask is none of the device's: the clear leaves it.
        mDevice.SetColorMask(false, true, false, true);
        mDevice.SetDepthMask(false);
        glStencilMask(0x0Fu);
        mRenderer->Clear(true, true, colour, 0.25f);

        EXPECT_EQ(GetInts(GL_COLOR_WRITEMASK), (std::array<int, 4>{GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE}));
        EXPECT_EQ(GetInts(GL_DEPTH_WRITEMASK)[0], GL_FALSE);
        EXPECT_EQ(GetInts(GL_STENCIL_WRITEMASK)[0], 0x0F);
        ExpectFilled(kWidth, kHeight, colour);
        float depth = -1.0f;
        glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_NEAR(depth, 0.25f, 1e-3f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Depth alone leaves the colour as it was.
    mDevice.SetColorMask(true, true, true, true);
    mDevice.SetDepthMask(true);
    const uint8_t other[4] = {0, 0, 255, 255};
    mRenderer->Clear(false, true, other, 1.0f);
    ExpectFilled(kWidth, kHeight, colours[2]);
    float depth = -1.0f;
    glReadPixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 1.0f, 1e-3f);
}

TEST_F(NGLDeviceTest, ResetToANewSizeRestoresTheDefaultStateOnAWorkingContext)
{
    mRenderer->AddResetCallbacks(&OnPreReset, &OnPostReset, &OnLostDevice);
    // Added once however often they are given.
    mRenderer->AddResetCallbacks(&OnPreReset, &OnPostReset, &OnLostDevice);
    // State the game changed since start-up.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glScissor(0, 0, 1, 1);

    const int sizes[][2] = {{401, 299}, {160, 120}};
    for (const auto& size : sizes)
    {
        const int width = size[0];
        const int height = size[1];
        mWindow->SetSize(width, height);
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(mWindow->GetNativeHandle()), &drawableWidth,
                               &drawableHeight);
        ASSERT_EQ(drawableWidth, width);
        ASSERT_EQ(drawableHeight, height);

        gResetCalls.clear();
        mRenderer->Reset(mWindow, width, height);
        // The window system gives the default framebuffer its new size at
        // the next swap, as in the frame loop after a resize.
        mRenderer->Present();
        EXPECT_EQ(gResetCalls, "pre post ");
        EXPECT_TRUE(mRenderer->IsInitialised());
        EXPECT_FALSE(mRenderer->IsDeviceLost());
        EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
        EXPECT_EQ(mRenderer->GetBackBufferWidth(), width);
        EXPECT_EQ(mRenderer->GetBackBufferHeight(), height);
        ExpectDefaultState(width, height);

        const uint8_t colour[4] = {30, 180, 90, 255};
        mRenderer->Clear(true, true, colour, 1.0f);
        ExpectFilled(width, height, colour);
    }
}

// Mesa's software rasteriser sizes the back buffer of a resized window only
// as the context takes the window up: at a swap, or at a make-current that is
// no make-current of what is current already. The frame loop swaps no frame
// drawn for another size than the window's: the window taken up anew, the
// frame drawn first after the reset fills the window at its new size, larger
// or smaller, with no swap before it.
TEST_F(NGLDeviceTest, AResizedWindowTakenUpAnewIsDrawnWholeWithNoSwapBefore)
{
    const uint8_t before[4] = {10, 20, 30, 255};
    mRenderer->Clear(true, true, before, 1.0f);
    ExpectFilled(kWidth, kHeight, before);
    const int sizes[][2] = {{401, 299}, {160, 120}, {480, 360}};
    for (const auto& size : sizes)
    {
        const int width = size[0];
        const int height = size[1];
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        mWindow->SetSize(width, height);
        int shownWidth = 0;
        int shownHeight = 0;
        mWindow->GetShownSize(shownWidth, shownHeight);
        ASSERT_EQ(shownWidth, width);
        ASSERT_EQ(shownHeight, height);
        mRenderer->Reset(mWindow, width, height);
        mRenderer->TakeUpResizedWindow();
        EXPECT_EQ(SDL_GL_GetCurrentWindow(), static_cast<SDL_Window*>(mWindow->GetNativeHandle()));
        ExpectDefaultState(width, height);
        const uint8_t colour[4] = {uint8_t(width % 256), 180, 90, 255};
        mRenderer->Clear(true, true, colour, 1.0f);
        ExpectFilled(width, height, colour);
    }
}

// What the device sends for a call, after what came before it in the table:
// a value it holds already is not sent again, a change is, and so is
// everything once the state was changed behind its back and forgotten.
TEST_F(NGLDeviceTest, AStateIsSentOnlyWhenItChanges)
{
    NGLBuffer* stream = mDevice.CreateBuffer(false, 48, nullptr, true, 0);
    const uint8_t grey[4] = {50, 50, 50, 255};
    GLCallCounter counter(mDevice);
    struct Step
    {
        const char* what;
        std::function<void()> call;
        uint64_t calls;
        uint64_t redundant = 0; // sent though OpenGL held the value
    };
    const Step steps[] = {
        {"blending on", [&] { mDevice.SetCapability(GL_BLEND, true); }, 1},
        {"blending on again", [&] { mDevice.SetCapability(GL_BLEND, true); }, 0},
        {"a blend function", [&] { mDevice.SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, 1},
        {"the same blend function", [&] { mDevice.SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }, 0},
        {"the default viewport again", [&] { mDevice.SetViewport(0, 0, kWidth, kHeight); }, 0},
        {"a smaller viewport and scissor box", [&] { mDevice.SetViewport(0, 0, 8, 8); }, 2},
        {"depth writes as they are", [&] { mDevice.SetDepthMask(true); }, 0},
        // The colour mask (never set before), the colour, depth and stencil
        // values, then the clear itself; nothing is read back.
        {"a clear", [&] { mDevice.Clear(true, true, grey, 1.0f); }, 5},
        {"the same clear", [&] { mDevice.Clear(true, true, grey, 1.0f); }, 1},
        // The buffer is still bound from its making: no binding, and none
        // taken back afterwards.
        {"a write-only mapping and its unmapping", [&] {
             mDevice.MapBuffer(stream, true);
             mDevice.UnmapBuffer(stream, 48);
         }, 2},
        // Told it may not know, the device sends what OpenGL may hold already.
        {"blending on after the state was forgotten", [&] {
             mDevice.ForgetState();
             mDevice.SetCapability(GL_BLEND, true);
         }, 1, 1},
    };
    for (const Step& step : steps)
    {
        counter.ResetCounts();
        step.call();
        EXPECT_EQ(counter.GetCalls(), step.calls) << step.what << ": " << counter.Describe();
        EXPECT_EQ(counter.GetRedundantStates(), step.redundant) << step.what;
        EXPECT_EQ(counter.GetGets(), 0u) << step.what;
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInts(GL_BLEND_SRC)[0], GL_SRC_ALPHA);
    EXPECT_EQ(GetInts(GL_SCISSOR_BOX), (std::array<int, 4>{0, 0, 8, 8}));
    mDevice.DeleteBuffer(stream);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture unit is selected only for a call that acts on it: a binding
// that holds already sends nothing (not even the unit's selection), and a
// sampler parameter selects the unit of the last binding, so it lands on
// that unit's texture whatever unit OpenGL had active.
TEST_F(NGLDeviceTest, ATextureUnitIsSelectedOnlyToActOnIt)
{
    const char* vertexShader = "#version 120\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fragmentShader = "#version 120\nuniform sampler2D base;\nuniform sampler2D detail;\n"
                                 "void main() { gl_FragColor = texture2D(base, vec2(0.5)) + texture2D(detail, "
                                 "vec2(0.5)); }\n";
    NProgramBuild build;
    mDevice.BuildProgram(vertexShader, strlen(vertexShader), fragmentShader, strlen(fragmentShader), build);
    ASSERT_TRUE(build.mLinked) << build.mLog;
    NGLUniform base(mDevice.GetUniformLocation(build.mProgram, "base"), 0, 1, GL_SAMPLER_2D);
    NGLUniform detail(mDevice.GetUniformLocation(build.mProgram, "detail"), 1, 1, GL_SAMPLER_2D);
    base.mSampler = new NGLSampler(0, NHashedString::FromText("base"));
    detail.mSampler = new NGLSampler(1, NHashedString::FromText("detail"));
    const NArray<NTextureLevel> noLevels;
    NGLTexture* first = mDevice.CreateTexture(1, 2, 2, GL_RGBA, noLevels, 4, false);
    NGLTexture* second = mDevice.CreateTexture(1, 2, 2, GL_RGBA, noLevels, 4, false);
    mDevice.UseProgram(build.mProgram);

    GLCallCounter counter(mDevice);
    struct Step
    {
        const char* what;
        std::function<void()> call;
        uint64_t calls;
    };
    const Step steps[] = {
        // The sampler's unit, the unit's selection and the binding.
        {"the detail unit gets the first texture", [&] { mDevice.BindTextureUnit(detail, first); }, 3},
        {"the base unit gets the second texture", [&] { mDevice.BindTextureUnit(base, second); }, 3},
        {"the detail unit keeps its texture", [&] { mDevice.BindTextureUnit(detail, first); }, 0},
        {"the base unit keeps its texture", [&] { mDevice.BindTextureUnit(base, second); }, 0},
        {"a wrap mode after the detail unit kept its texture", [&] {
             mDevice.BindTextureUnit(detail, first);
             mDevice.SetTextureParameter(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
         }, 2},
        {"the same wrap mode again", [&] { mDevice.SetTextureParameter(GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE); }, 0},
    };
    for (const Step& step : steps)
    {
        counter.ResetCounts();
        step.call();
        EXPECT_EQ(counter.GetCalls(), step.calls) << step.what << ": " << counter.Describe();
        EXPECT_EQ(counter.GetRedundantStates(), 0u) << step.what;
        EXPECT_EQ(counter.GetUnusedUnitSelections(), 0u) << step.what;
    }

    // Read back past the device, which is then told.
    const auto wrapOf = [](const NGLTexture* texture) {
        GLint wrap = 0;
        glBindTexture(GL_TEXTURE_2D, texture->mName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        return wrap;
    };
    glActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(wrapOf(first), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapOf(second), GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    mDevice.ForgetState();
    mDevice.UseProgram(0);
    mDevice.DeleteTexture(first);
    mDevice.DeleteTexture(second);
    mDevice.DeleteProgram(build.mProgram, build.mVertexShader, build.mFragmentShader);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NGLDeviceTest, PresentSwapsWithoutErrorAndTheContextStartsAgain)
{
    mRenderer->SetSwapInterval(0);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);

    // The back buffer is undefined after a swap: each frame clears it anew.
    const uint8_t colours[][4] = {{200, 100, 50, 255}, {1, 2, 3, 255}};
    for (const uint8_t* colour : colours)
    {
        mRenderer->Present();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        mRenderer->Clear(true, true, colour, 1.0f);
        ExpectFilled(kWidth, kHeight, colour);
    }

    // Shut down, the device can be started again on the same window.
    mRenderer->Shutdown();
    EXPECT_FALSE(mRenderer->IsInitialised());
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    ASSERT_TRUE(mRenderer->Init(mWindow, kWidth, kHeight)) << SDL_GetError();
    mRenderer->MakeCurrent();
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    ExpectDefaultState(kWidth, kHeight);
    const uint8_t again[4] = {5, 250, 5, 255};
    mRenderer->Clear(true, true, again, 1.0f);
    ExpectFilled(kWidth, kHeight, again);
    mRenderer->Present();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The requests of the program's connection that the display server refused,
// while one lives: the first's handler is put back as it goes.
class RefusedRequests
{
public:
    RefusedRequests() : mPrevious(XSetErrorHandler(&Note)) { sRequests.clear(); }
    ~RefusedRequests() { XSetErrorHandler(mPrevious); }
    RefusedRequests(const RefusedRequests&) = delete;
    RefusedRequests& operator=(const RefusedRequests&) = delete;

    // Those other than the looks at a window (its attributes and geometry).
    size_t CountBesidesLooks() const
    {
        size_t count = 0;
        for (const int request : sRequests)
            count += request != X_GetWindowAttributes && request != X_GetGeometry;
        return count;
    }

private:
    static int Note(Display*, XErrorEvent* event)
    {
        sRequests.push_back(event->request_code);
        return 0;
    }

    static inline std::vector<int> sRequests;
    XErrorHandler mPrevious;
};

// Another program may destroy the window (xdotool windowclose). OpenGL would
// read the window's size from a request the display server refuses, and
// clear and present a buffer of a size it never answered: once the news of
// the window's end is read, the back buffer takes no more clears or draws and
// nothing is presented, while a render target still takes both.
TEST_F(NGLDeviceTest, AWindowAnotherProgramDestroyedTakesNoMoreDrawing)
{
    const uint16_t triangle[3] = {0, 1, 2};
    NGLBuffer* indices = mDevice.CreateBuffer(true, sizeof(triangle), triangle, false, 0);
    mDevice.BindIndexBuffer(indices);
    const NArray<NTextureLevel> noLevels;
    NGLTexture* colour = mDevice.CreateTexture(1, 8, 8, GL_RGBA, noLevels, 4, false);
    NGLResource* framebuffer = nullptr;
    NGLResource* depth = nullptr;
    mDevice.CreateRenderTargetObjects(8, 8, colour, framebuffer, depth);
    const uint8_t grey[4] = {50, 50, 50, 255};
    const auto frame = [&](const NGLResource* target) {
        mDevice.BindFramebuffer(target);
        mDevice.SetViewport(0, 0, target ? 8 : kWidth, target ? 8 : kHeight);
        mDevice.Clear(true, true, grey, 1.0f);
        mDevice.DrawIndexed(false, 3);
        mDevice.DrawPoints(1);
    };
    frame(nullptr);
    mDevice.Present(mWindow);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(mWindow->GetNativeHandle()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    ASSERT_TRUE(DestroyFromAnotherClient(info.info.x11.window));
    // The news of its end is read.
    XSync(info.info.x11.display, False);

    const RefusedRequests refused;
    GLCallCounter counter(mDevice);
    frame(nullptr);
    mDevice.Present(mWindow);
    XSync(info.info.x11.display, False);
    EXPECT_EQ(counter.GetCalls(GLFunction::Clear), 0u) << counter.Describe();
    EXPECT_EQ(counter.GetDraws(), 0u) << counter.Describe();
    EXPECT_EQ(refused.CountBesidesLooks(), 0u) << "the frame was presented";

    frame(framebuffer);
    EXPECT_EQ(counter.GetCalls(GLFunction::Clear), 1u) << counter.Describe();
    EXPECT_EQ(counter.GetDraws(), 2u) << counter.Describe();

    mDevice.DeleteRenderTargetObjects(framebuffer, depth);
    mDevice.DeleteTexture(colour);
    mDevice.BindIndexBuffer(nullptr);
    mDevice.DeleteBuffer(indices);
}
} // namespace
