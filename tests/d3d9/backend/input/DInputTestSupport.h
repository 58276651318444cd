#pragma once
// A DirectInput handler whose pad selection a test can set, over the layer's
// virtual joysticks.

#include "d3d9/backend/input/NDirectInputHandler.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"
#include "tests/d3d9/layer/dinput/DInputLayerSupport.h"

// The handler with its pad selection and frame delta in the test's hands.
class TestDirectInputHandler : public NDirectInputHandler
{
public:
    void SelectPad(int32_t user) { mControllerSlot = user; }
    void SetDelta(float delta) { StoreDelta(delta, delta > 0.0f ? 1.0f / delta : 0.0f); }
};

// Leaves no input singleton and no focus behind.
class DirectInputFixture : public DInputLayerFixture
{
protected:
    ~DirectInputFixture() override
    {
        if (NInputHandler::GetInstance())
            NInputHandler::GetInstance()->SelectJoystick(-1);
        NControlMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        NInputHandler::SetFactory(nullptr);
        NDeviceTranslations::DestroyTable();
    }
};
