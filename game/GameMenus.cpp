/*
 * Carries out what the demo idle and game-end menus decide and builds the countdown text. The
 * expired demo count and the game-end Return item share one path to the title, while Resume and
 * Cancel just close the menus. Tick lowers the count and LateTick acts on it, so the expiry is
 * noticed in the first LateTick that finds the count at 0 or below.
 */
#include "game/GameMenus.h"

#include "app/NAppFlow.h"
#include "app/NAppServices.h"
#include "game/GameFlow.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Leaves the game, closes every menu and opens the title menu.
void ReturnToTitle()
{
    NAppFlow* game = NAppFlow::Get();
    if (game)
        game->LeaveGame(true);
    // The hook may be unset, so it is tested first. It must run before the title menu is opened,
    // or it would close that one too.
    if (GetGameMenuAccess().closeAll)
        GetGameMenuAccess().closeAll();
    NAppServices* services = game ? NAppServices::Get() : nullptr;
    if (services && services->menus)
        services->menus->OpenTitle();
}

void CloseAll()
{
    if (GetGameMenuAccess().closeAll)
        GetGameMenuAccess().closeAll();
}
} // namespace

NString FormatCountdownText(const char* format, int seconds)
{
    std::string out;
    bool filled = false;
    for (const char* c = format ? format : ""; *c != '\0';)
    {
        if (*c != '%')
        {
            out += *c++;
            continue;
        }
        if (c[1] == '%')
        {
            out += '%';
            c += 2;
            continue;
        }
        const char* end = c + 1;
        // strchr also finds the terminating zero, so the end of the text has to be tested first.
        while (*end != '\0' && std::strchr("-+ 0#", *end))
            ++end;
        for (int digits = 0; *end >= '0' && *end <= '9' && digits < 3; ++digits)
            ++end;
        // Just the first conversion is filled: "%02d %d" with 5 gives "05 %d". A precision or
        // length modifier, as in "%ld", ends the scan early and fails this test.
        if (!filled && (*end == 'd' || *end == 'i'))
        {
            const std::string spec(c, end + 1);
            // A width of up to 999 passes the scan; snprintf then cuts the result to 255
            // characters.
            char buffer[256];
            snprintf(buffer, sizeof(buffer), spec.c_str(), seconds);
            out += buffer;
            filled = true;
            c = end + 1;
            continue;
        }
        // Copies the "%" alone; the characters after it go through the loop as ordinary text.
        out += *c++;
    }
    return NString(out.c_str());
}

DemoIdleMenuState::DemoIdleMenuState(float countdown) : mCountdown(countdown > 0.0f ? countdown : kDefaultCountdown) {}

bool DemoIdleMenuState::LateTick()
{
    // The menu lives on while it fades out: one return to the title is enough.
    if (mCountdown > 0.0f || mLeft)
        return false;
    mLeft = true;
    ReturnToTitle();
    return true;
}

void DemoIdleMenuState::Accept(NHashedString selectedItemId)
{
    if (selectedItemId == kResumeItemId())
        CloseAll();
}

void DemoIdleMenuState::Cancel(bool cancelLocked)
{
    if (!cancelLocked)
        CloseAll();
}

bool GameEndMenuState::Accept(NHashedString selectedItemId)
{
    if (selectedItemId != kReturnItemId())
        return false;
    ReturnToTitle();
    return true;
}
