#pragma once
// For a test program whose cases use what a display holds once for all its
// clients (the clipboard, the keyboard focus, the pointer): each run of the
// program has a display of its own, made before its first case and gone
// after its last. CTest runs each case as a run of its own, beside the cases
// of other programs that share the common display; none of them can then
// take the clipboard, the focus or the pointer from under it.

#include "tests/support/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <memory>

class OwnDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The size xvfb-run gives the common display.
        mDisplay = std::make_unique<PrivateDisplay>("1280x1024x24");
        ASSERT_TRUE(mDisplay->IsOpen()) << "no display of its own: Xvfb did not start";
    }
    void TearDown() override { mDisplay.reset(); }

private:
    std::unique_ptr<PrivateDisplay> mDisplay;
};

// Once in every program that includes this header.
inline const bool kOwnDisplayRegistered = (::testing::AddGlobalTestEnvironment(new OwnDisplayEnvironment()), true);
