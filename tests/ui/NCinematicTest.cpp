/*
 * Checks the cinematics shown before the title menu: when a press may skip them, how the skip
 * prompt behaves, how the queue hands over from one to the next, and what the logo splash shows at
 * given times. Some tests call Begin and Update on a local cinematic, which isolates it from the
 * queue. Others let the game object queue cinematics, or add one to the task list, and drive the
 * list with Step. Screen fade values run from 0 (black) to 1 (fully visible), and several tests
 * use them to tell which cinematic is in charge.
 */
#include "tests/ui/MenuTestSupport.h"

#include "ui/NCinematic.h"
#include "ui/NLocListener.h"
#include "ui/NLogoSplashCinematic.h"
#include "ui/TitleMenu.h"
#include "ui/VUX_Mesh_Material.h"

#include "components/NResSensCamera.h"
#include "render/NPictureMaterials.h"
#include "render/NRenderable.h"

#include <cmath>
#include <memory>

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// Keeps a clock of its own for the task list. Step advances mFixedTime and Frame advances mTime,
// so stepping a cinematic never runs the menu manager's update, and a test that needs both must
// call both.
class CinematicTest : public MenuTest
{
protected:
    void SetUp() override
    {
        // Must come first: it registers the data folder that General.txt is written to and creates
        // the controls that BindEngineDefaults binds.
        MenuTest::SetUp();
        // The %s is where the control's binding text goes, so the prompt tests check only the
        // words on either side of it.
        mFolder.WriteFile("data/General.txt", "Confirm = Press %s to skip\n");
        NLocMgr::GetInstance()->AddStringFile("General.txt");
        NLocMgr::GetInstance()->SetDefaultPath(false);
        BindEngineDefaults();
    }

    // One fixed step of the task list.
    void Step(float dt = kStep)
    {
        mFixedTime += dt;
        // Phase 2 is the value that GetPhaseMask returns for the lead-in and the logo splash.
        NTaskList::GetInstance()->Update(2, mFixedTime, dt);
    }

    // Sets a skip control pressed in both groups a cinematic reads.
    static void PressSkip(const char* control, float value = 1.0f)
    {
        // The previous value stays 0 and the tests never poll the devices, so the control counts
        // as newly pressed on every later update until ReleaseSkip is called.
        SetControl(control, value, 0.0f, "GameTimeSubs");
        SetControl(control, value, 0.0f, "Menus");
    }
    static void ReleaseSkip(const char* control)
    {
        SetControl(control, 0.0f, 0.0f, "GameTimeSubs");
        SetControl(control, 0.0f, 0.0f, "Menus");
    }

    float mFixedTime = 0.0f;
};

TEST_F(CinematicTest, SmootherStep)
{
    // The curve is 6t^5 - 15t^4 + 10t^3 and is not clamped: t = 2 gives 192 - 240 + 80 = 32, and t
    // = -1 gives -6 - 15 - 10 = -31. Callers must limit t themselves.
    const float cases[][2] = {{0.0f, 0.0f}, {0.25f, 0.103515625f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {2.0f, 32.0f},
                              {-1.0f, -31.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SmootherStep(c[0]), c[1]) << c[0];
}

TEST_F(CinematicTest, ConstructorValues)
{
    NLeadInCinematic leadIn;
    NLogoSplashCinematic logo;
    NIntroSplashCinematic plain;
    EXPECT_FLOAT_EQ(leadIn.GetDuration(), 0.15f);
    EXPECT_TRUE(leadIn.IsBlocking());
    // A negative value means the cinematic cannot be skipped at all, while the logo's 0 allows a
    // skip from its first update.
    EXPECT_EQ(leadIn.mSkipAfter, -1.0f);
    EXPECT_FLOAT_EQ(logo.GetDuration(), 4.5f);
    EXPECT_TRUE(logo.IsBlocking());
    EXPECT_EQ(logo.mSkipAfter, 0.0f);
    EXPECT_FALSE(plain.WantsUpdates()) << "duration 0";
    // The casts give the list one common pointer type, without which the loop would not compile.
    for (const NCinematic* cinematic : {static_cast<NCinematic*>(&leadIn), static_cast<NCinematic*>(&logo)})
    {
        EXPECT_EQ(cinematic->GetPhaseMask(), 2);
        EXPECT_EQ(cinematic->GetDefaultId(), NHashedString::FromText("Intro Splash Cinematic"));
        EXPECT_EQ(cinematic->GetDefaultPriority(), 0);
    }
}

// A splash of a second that counts skips.
class SkippableSplash : public NIntroSplashCinematic
{
public:
    // With confirmTime 0 a single press skips. Above 0 the first press only shows the prompt for
    // that many seconds, and a second press in that time skips.
    SkippableSplash(float skipAfter, float confirmTime)
    {
        mDuration = 1.0f;
        mSkipAfter = skipAfter;
        mConfirmTime = confirmTime;
    }
    // Empty, so that finishing or skipping shows only in Update's result and IsFinished.
    void End(bool) override {}
};

TEST_F(CinematicTest, APressOnTheStepWhereElapsedReachesSkipAfterSkips)
{
    SkippableSplash splash(0.5f, 0.0f);
    splash.Begin();
    PressSkip("Cancel");
    // The skip test reads the elapsed time before this call's step is added, so the three calls
    // see 0, 0.25 and 0.5. These values are exact in binary, which makes the equality at 0.5
    // reliable.
    EXPECT_TRUE(splash.Update(0.0f, 0.25f));
    EXPECT_TRUE(splash.Update(0.0f, 0.25f)) << "elapsed 0.25 < 0.5";
    EXPECT_FALSE(splash.Update(0.0f, 0.25f)) << "elapsed 0.5 == skipAfter";
    EXPECT_TRUE(splash.IsFinished());
}

TEST_F(CinematicTest, WithAltHeldOrAMenuOpenAPressDoesNotSkip)
{
    // Skipping is allowed from time 0 and needs no second press, so only the Alt key and then the
    // open menu can be holding it off.
    SkippableSplash splash(0.0f, 0.0f);
    splash.Begin();
    PressSkip("Accept");
    NInputHandler::GetInstance()->GetCurrent().mKeys[230] = 1; // right Alt
    EXPECT_TRUE(splash.Update(0.0f, kStep));
    NInputHandler::GetInstance()->GetCurrent().mKeys[230] = 0;
    Menus().OpenMenu(new NMenu());
    EXPECT_TRUE(splash.Update(0.0f, kStep));
    Menus().DestroyAllMenus();
    EXPECT_FALSE(splash.Update(0.0f, kStep));
}

TEST_F(CinematicTest, AConfirmTimeAsksForASecondPressAndShowsThePrompt)
{
    SkippableSplash splash(0.0f, 0.5f);
    // Keeps the natural end far away, so an Update that returns false can only mean a skip.
    splash.SetDuration(10.0f);
    splash.Begin();
    PressSkip("Click");
    EXPECT_TRUE(splash.Update(0.0f, kStep));
    EXPECT_TRUE(splash.IsSkipPromptShown());
    EXPECT_EQ(GetSkipPromptControl(), NHashedString::FromText("Click"));
    ASSERT_FALSE(mFont.mDrawn.empty());
    const FakeMenuFont::Drawn& prompt = mFont.mDrawn.back();
    EXPECT_EQ(prompt.text.rfind("Press ", 0), 0u) << prompt.text;
    EXPECT_NE(prompt.text.find(" to skip"), std::string::npos);
    // Bottom-right corner at (992, 736), scale 2 x 0.65.
    const float width = 10.0f * 1.3f * static_cast<float>(NString(prompt.text.c_str()).CountChars(-1));
    // Each glyph is 10 x 1.3 = 13 units wide, so a prompt of 20 characters is 260 wide and starts
    // at x = 732. Its height is 28 x 1.3 = 36.4, which puts y at 699.6.
    EXPECT_NEAR(prompt.x, 992.0f - width, 1e-3f);
    EXPECT_NEAR(prompt.y, 736.0f - 28.0f * 1.3f, 1e-3f);
    EXPECT_TRUE(prompt.shadowed);

    EXPECT_FALSE(splash.Update(0.0f, kStep)) << "a second press while the prompt shows skips";

    SkippableSplash again(0.0f, 0.5f);
    again.SetDuration(10.0f);
    again.Begin();
    // Click is still pressed from the first half of the test, so this update opens the prompt.
    EXPECT_TRUE(again.Update(0.0f, kStep));
    ReleaseSkip("Click");
    // 40 steps are about 0.67 seconds, longer than the confirm time of 0.5.
    for (int i = 0; i < 40; ++i)
        again.Update(0.0f, kStep);
    EXPECT_FALSE(again.IsSkipPromptShown()) << "the prompt ran out";
    PressSkip("Click");
    EXPECT_TRUE(again.Update(0.0f, kStep)) << "the next press opens it again";
    EXPECT_TRUE(again.IsSkipPromptShown());
}

TEST_F(CinematicTest, ALanguageChangeEmptiesTheRememberedBinding)
{
    auto text = std::make_unique<NLocText>();
    EXPECT_TRUE(GetLocListeners().Contains(text.get()));
    bool changed = false;
    text->GetBindingText(NHashedString::FromText("Menus"), NHashedString::FromText("Accept"), changed);
    EXPECT_TRUE(changed);
    text->GetBindingText(NHashedString::FromText("Menus"), NHashedString::FromText("Accept"), changed);
    EXPECT_FALSE(changed);
    // Clearing the remembered binding makes the next GetBindingText report a change even though
    // the binding itself is the same, so text in the old language gets rebuilt.
    NotifyLanguageChanged();
    const NControlBinding& cleared = text->mPrompt.mLastShown;
    EXPECT_EQ(cleared.mKind, 0);
    EXPECT_EQ(cleared.mCode, 0);
    EXPECT_EQ(cleared.mValue, 0u);
    text->GetBindingText(NHashedString::FromText("Menus"), NHashedString::FromText("Accept"), changed);
    EXPECT_TRUE(changed);
    // Kept only to compare addresses; it must not be dereferenced after the reset. The destructor
    // has to unregister the listener, or the next language change would call a deleted object.
    NLocText* raw = text.get();
    text.reset();
    EXPECT_FALSE(GetLocListeners().Contains(raw));
}

// ---- The queue ----

TEST_F(CinematicTest, TheIntroRunsLeadInSplashLeadInThenOpensTheTitleAtOnce)
{
    mGame->PlayIntroSplash();
    mGame->AdvanceIntroSplash();
    int steps = 0;
    // The cap of 1000 steps, about 16.7 seconds, makes a queue that never reaches the title fail
    // the test and not hang it.
    while (Menus().CountBlockingMenus() == 0 && steps < 1000)
    {
        Step();
        ++steps;
    }
    // 0.15 + 4.5 + 0.15 seconds, a step or two each for the hand-overs.
    EXPECT_NEAR(static_cast<float>(steps) * kStep, 4.8f, 4.0f * kStep);
    Frame();
    auto* title = dynamic_cast<TitleMenu*>(Menus().GetTopMenu());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Menus().GetFadeState(), NMenuMgr::kNoFade) << "shown without fading in";
    EXPECT_EQ(mGame->GetFadeValue(), 0.0f) << "the title's own screen fade starts from black";
}

TEST_F(CinematicTest, CancelSkipsTheLogoSplashAndTheLeadInsCannotBeSkipped)
{
    mGame->PlayIntroSplash();
    mGame->AdvanceIntroSplash();
    PressSkip("Cancel");
    Step();
    // The logo splash sets the fade to 0 when it begins, so 1 shows that it has not started yet.
    EXPECT_EQ(mGame->GetFadeValue(), 1.0f) << "still in the first lead-in";
    Step();
    for (int i = 0; i < 8; ++i)
        Step();
    // The lead-in is over and the splash began: the press skips it.
    int steps = 10;
    while (Menus().CountBlockingMenus() == 0 && steps < 1000)
    {
        Step();
        ++steps;
    }
    // The two lead-ins take 0.3 seconds and the rest is room for hand-overs; an unskipped splash
    // would bring the total to about 4.8.
    EXPECT_LT(static_cast<float>(steps) * kStep, 0.6f);
    EXPECT_EQ(mGame->GetFadeValue(), 1.0f) << "the skipped splash gave the screen back";
}

TEST_F(CinematicTest, QuickStartQueuesTheIntroWithNoDuration)
{
    EngineSettings::kQuickStart.Set(true);
    mGame->PlayIntroSplash();
    mGame->AdvanceIntroSplash();
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(Menus().CountBlockingMenus(), 1) << "the title menu, without a frame of animation";
}

TEST_F(CinematicTest, AnEmptyQueueOrANullEntryGoesStraightToTheTitle)
{
    mGame->GetServices().cinematics = nullptr; // no lead-ins
    mGame->StartIntroSplash(nullptr);
    mGame->AdvanceIntroSplash();
    EXPECT_EQ(Menus().CountBlockingMenus(), 1) << "the null entry is dropped";
    // Removes the first title menu, so that the count below can only come from the second call.
    Menus().DestroyAllMenus();
    mGame->AdvanceIntroSplash();
    EXPECT_EQ(Menus().CountBlockingMenus(), 1) << "an empty queue";
}

// ---- The logo splash ----

TEST_F(CinematicTest, LogoCameraAtTheStartAndTheEndOfTheZoom)
{
    const NLogoSplashFrame start = EvaluateLogoSplash(4.5f, 0.0f);
    EXPECT_FLOAT_EQ(start.fieldOfView, 120.0f);
    EXPECT_NEAR(start.distance, 0.42198f, 1e-5f);
    // The camera starts on one side of the target and ends on the other: z goes from -0.42198 to
    // 54 and the forward direction turns from +z to -z.
    EXPECT_NEAR(start.position.z, -0.42198f, 1e-5f) << "on the negative z side of the target";
    EXPECT_NEAR(start.position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(start.forward.z, 1.0f, 1e-6f);

    const NLogoSplashFrame end = EvaluateLogoSplash(4.5f, 2.0f); // past the zoom
    EXPECT_FLOAT_EQ(end.progress, 1.0f);
    EXPECT_FLOAT_EQ(end.fieldOfView, 5.0f);
    EXPECT_NEAR(end.distance, 54.0f, 1e-3f);
    EXPECT_NEAR(end.position.x, -0.425f, 1e-5f);
    EXPECT_NEAR(end.position.y, -0.0875f, 1e-5f);
    EXPECT_NEAR(end.position.z, 54.0f, 1e-3f);
    EXPECT_NEAR(end.forward.z, -1.0f, 1e-6f);
}

TEST_F(CinematicTest, LogoFadesAndColoursFollowTheTimeline)
{
    // Expected values at one elapsed time, each being SmootherStep of the position within a ramp.
    // At 1.79375 the fade is at 1.59375 / 1.7, the mesh is falling with (2.75 - 1.79375) / 1.275 =
    // 0.75 left, and the quad is half-way up.
    struct Case
    {
        float elapsed;
        float fade;
        float mesh;
        float quad;
    };
    // Fade up 0.2..1.9, down 3.175..4.45; mesh colour up 0.2..1.475, down
    // ..2.75; quad colour up 1.15625..2.43125, down 3.175..4.45.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},     {0.2f, 0.0f, 0.0f, 0.0f},       {1.05f, 0.5f, SmootherStep(0.85f / 1.275f), 0.0f},
        {1.475f, SmootherStep(1.275f / 1.7f), 1.0f, SmootherStep(0.31875f / 1.275f)},
        {1.79375f, SmootherStep(1.59375f / 1.7f), SmootherStep(0.75f), 0.5f},
        {2.75f, 1.0f, 0.0f, 1.0f},    {3.8125f, 0.5f, 0.0f, 0.5f},     {4.45f, 0.0f, 0.0f, 0.0f},
        {4.5f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const NLogoSplashFrame frame = EvaluateLogoSplash(4.5f, c.elapsed);
        EXPECT_NEAR(frame.fade, c.fade, 1e-4f) << c.elapsed;
        EXPECT_NEAR(frame.meshColor, c.mesh, 1e-3f) << c.elapsed;
        EXPECT_NEAR(frame.quadColor, c.quad, 1e-3f) << c.elapsed;
    }
}

TEST_F(CinematicTest, TheLogoIsAQuadAndTheMeshSeenThroughItsOwnCamera)
{
    NLogoSplashCinematic logo;
    EXPECT_EQ(logo.GetLogoQuad(), nullptr);
    logo.Begin();
    ASSERT_NE(logo.GetLogoQuad(), nullptr);
    ASSERT_NE(logo.GetLogoMesh(), nullptr);
    ASSERT_NE(logo.GetLogoCamera(), nullptr);
    EXPECT_TRUE(logo.GetLogoQuad()->mMaterial->IsA(NVUXMaterial::StaticTypeId()));
    EXPECT_TRUE(logo.GetLogoMesh()->mMaterial->IsA(VUX_Mesh_Material::StaticTypeId()));
    EXPECT_NE(logo.GetLogoQuad()->mVertexBuffer, nullptr);
    // Both materials ask the splash for its parameters: the same source.
    ASSERT_EQ(logo.GetLogoQuad()->mMaterial->GetParamSources().GetCount(), 1u);
    EXPECT_EQ(logo.GetLogoMesh()->mMaterial->GetParamSources()[0],
              logo.GetLogoQuad()->mMaterial->GetParamSources()[0]);

    const NCamera* camera = logo.GetLogoCamera();
    EXPECT_FLOAT_EQ(camera->mAspect, 4.0f / 3.0f);
    EXPECT_FALSE(camera->mWorldUpLock);
    // Before the first Update the camera stands at half the height seen from 54 units with a 5
    // degree field of view, about 2.358, and not at the timeline's position for time 0.
    EXPECT_NEAR(camera->mPosition.z, 54.0f * std::tan(2.5f * 3.14159265f / 180.0f), 1e-4f);
    // A resolution-sensitive camera: forced to 4:3 at Begin, it takes the
    // screen's shape again after a change of resolution.
    ASSERT_NE(dynamic_cast<const NResSensCamera*>(camera), nullptr);

    // Half-way through the zoom the camera follows the timeline.
    logo.Update(0.0f, 1.05f);
    // The pose already includes the time passed to this Update. The timeline gives the field of
    // view in degrees and the camera stores radians.
    const NLogoSplashFrame frame = EvaluateLogoSplash(4.5f, 1.05f);
    EXPECT_NEAR(camera->mPosition.y, frame.position.y, 1e-5f);
    EXPECT_NEAR(camera->mFieldOfView, frame.fieldOfView * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_FLOAT_EQ(static_cast<VUX_Mesh_Material*>(logo.GetLogoMesh()->mMaterial)->mProgress, frame.progress);

    static_cast<NResSensCamera*>(logo.GetLogoCamera())->OnResolutionChanged(1920, 1080);
    EXPECT_FLOAT_EQ(camera->mAspect, 16.0f / 9.0f);

    logo.End(false);
    EXPECT_EQ(logo.GetLogoQuad(), nullptr);
    EXPECT_EQ(logo.GetLogoMesh(), nullptr);
    EXPECT_EQ(logo.GetLogoCamera(), nullptr);
}

TEST_F(CinematicTest, TheMeshMaskSlidesWithTheZoomProgress)
{
    // The offset is 0.75 - 1.4 x progress, with progress limited to 0..1: 0.5 gives 0.75 - 0.7 =
    // 0.05, and 3 gives the same as 1.
    const float cases[][2] = {{-1.0f, 0.75f}, {0.0f, 0.75f}, {0.5f, 0.05f}, {1.0f, -0.65f}, {3.0f, -0.65f}};
    for (const auto& c : cases)
        EXPECT_NEAR(VUX_Mesh_Material::MaskOffset(c[0]), c[1], 1e-6f) << c[0];
}

TEST_F(CinematicTest, TheStingerPlaysOnceStrictlyAfterAFifthOfASecond)
{
    NLogoSplashCinematic logo;
    logo.Begin();
    EXPECT_EQ(mGame->GetFadeValue(), 0.0f) << "from black";
    logo.Update(0.0f, 0.2f);
    EXPECT_FALSE(logo.HasPlayedStinger());
    EXPECT_EQ(sSounds, 0);
    // Elapsed is now 0.4. The update before ended exactly on 0.2, which is not yet past the limit.
    logo.Update(0.0f, 0.2f);
    EXPECT_TRUE(logo.HasPlayedStinger());
    EXPECT_EQ(sSounds, 1);
    logo.Update(0.0f, 0.2f);
    EXPECT_EQ(sSounds, 1);
    EXPECT_NEAR(mGame->GetFadeValue(), EvaluateLogoSplash(4.5f, 0.6f).fade, 1e-5f);
}

TEST_F(CinematicTest, SkippingTheLogoGivesTheScreenBackAtOnce)
{
    NTaskList::GetInstance()->AddTask(new NLogoSplashCinematic());
    // Two steps let the splash begin and take over the screen fade, so the value of 1 at the end
    // must come from the skip.
    Step();
    Step();
    EXPECT_LT(mGame->GetFadeValue(), 1.0f);
    PressSkip("Accept");
    Step();
    EXPECT_FALSE(NTaskList::GetInstance()->HasTask(NHashedString::FromText("Intro Splash Cinematic")));
    EXPECT_EQ(mGame->GetFadeValue(), 1.0f);
}
} // namespace
