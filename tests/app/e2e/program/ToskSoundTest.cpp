// A test build of the Marrowby_TOSK program whose application plays the
// engine's "countoff.ogg" once on the UI bus, streamed from "Engine.npk", a
// second after the frames run, and no logo splash; an end-to-end test records
// what the audio device receives and looks for it there. Everything else is
// the program's. Built with VELK_SOUND_TEST_D3D9 it runs the Marrowby
// program's body instead, which plays through our DirectSound.

#include "audio/NAudioMgr.h"
#include "core/NLog.h"
#include "game/BrackwinApp.h"
#ifdef VELK_SOUND_TEST_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif
#include "tests/support/ServiceFakes.h"

namespace
{
class SoundTestApp : public BrackwinApp
{
public:
    // No logo splash and no title menu: the stinger and the title music
    // would mix with the known sound.
    void PlayIntroSplash() override {}
    void postinit() override
    {
        mServices.menus = mTitleHeld.Use(mServices.menus);
        mTitleHeld.openTitle = [] { return false; };
        BrackwinApp::postinit();
    }

    void Update() override
    {
        BrackwinApp::Update();
        if (++mFrames != kPlayFrame)
            return;
        NAudioMgr* audio = NAudioMgr::GetInstance();
        const NHashedString sound = NHashedString::FromText("Countoff");
        if (audio->CreateSource("countoff.ogg", sound) != 0)
        {
            audio->PlaySound(sound, GetUIBusId(), 0.0f);
            WriteLogLine("Sound test: countoff.ogg started");
        }
    }

private:
    static constexpr int kPlayFrame = 30;
    int mFrames = 0;
    FakeMenus mTitleHeld;
};
} // namespace

int main(int argc, char** argv)
{
#ifdef VELK_SOUND_TEST_D3D9
    return RunMarrowbyProgram(new SoundTestApp(), argc, argv);
#else
    return RunToskProgram(new SoundTestApp(), argc, argv);
#endif
}
