// One frame of input: the device snapshot (poll, baseline, mouse curve) and
// the control update of the engine's five groups with all their default
// bindings, per frame (the per-frame phase and one fixed step). A key is held
// and the mouse moves, so the bindings that read them are evaluated twice.

#include "core/NTickMgr.h"
#include "input/EngineControls.h"
#include "input/NControlMgr.h"
#include "input/NInputDevices.h"
#include "input/NInputHandler.h"
#include "input/NInputSnapshot.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
class IdleDevices : public NInputDevices
{
public:
    void SetRelativeMouseMode(bool) override {}
    void ShowCursor(bool) override {}
    uint32_t ReadRelativeMouse(int32_t& x, int32_t& y) override
    {
        x = mFrame++ % 2 ? 3 : -3;
        y = 1;
        return 1;
    }
    void ReadKeyboard(uint8_t (&keys)[256]) override
    {
        memset(keys, 0, sizeof(keys));
        keys[26] = 1; // W: "NavUp"
    }
    uint8_t GetLayoutCharacter(int32_t) override { return 0; }
    int32_t CountJoysticks() override { return 0; }
    bool ProbeJoystick(int32_t, NJoystickProbe&) override { return false; }
    bool OpenJoystick(int32_t) override { return false; }
    void CloseJoystick() override {}
    bool IsJoystickOpen() const override { return false; }
    bool OpenGameController(int32_t) override { return false; }
    void CloseGameController() override {}
    void ReadJoystick(NInputSnapshot&) override {}
    void ReadGameController(NInputSnapshot&) override {}

    int mFrame = 0;
};

void InputFrame(benchmark::State& state)
{
    IdleDevices devices;
    NInputHandler::SetDevices(&devices);
    CreateEngineControls();
    BindEngineDefaults();
    NInputHandler* handler = NInputHandler::GetInstance();
    NControlMgr* controls = NControlMgr::GetInstance();
    const float delta = 1.0f / 60.0f;
    float time = 0.0f;
    for (auto _ : state)
    {
        time += delta;
        handler->Frame(delta);
        controls->Update(delta, time, kFrameGroup);
        controls->Update(delta, time, kFixedStepGroup);
        benchmark::DoNotOptimize(controls->GetGroups()[0]->mControls[0]->mValue);
    }
    NControlMgr::DestroyInstance();
    NInputHandler::DestroyInstance();
    NInputHandler::SetDevices(nullptr);
}
BENCHMARK(InputFrame);
} // namespace

BENCHMARK_MAIN();
