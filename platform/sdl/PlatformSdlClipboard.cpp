#include "platform/sdl/PlatformSdlClipboard.h"

#include <SDL.h>

bool PlatformReadSdlClipboard(std::string& text, std::string& error)
{
    text.clear();
    error.clear();
    // SDL reports a failed read only through its error text, beside an empty answer.
    SDL_ClearError();
    char* read = SDL_GetClipboardText();
    if (read)
        text = read;
    SDL_free(read);
    if (!text.empty())
        return true;
    const char* reason = SDL_GetError();
    if (!reason || reason[0] == '\0')
        return true;
    error = reason;
    return false;
}
