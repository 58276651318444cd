// Console commands that show the user's folders and settings file in the
// desktop's file manager or editor. Only the engine's own folders can be
// opened: a typed path never reaches the desktop's handler.

#include "app/ConsoleCommands.h"
#include "app/NBaseGame.h"
#include "core/FileUtil.h"
#include "platform/Platform.h"

#include <cstdio>

namespace
{
// The folder path of one of the engine's user subfolders, named without case
// ("config", "Logs"); null for any other text.
const char* OpenableUserFolder(const NBaseGame& app, const char* typed)
{
    struct Folder
    {
        const char* name;
        const char* path;
    };
    const Folder folders[] = {{"Config", app.GetConfigFolder()},
                              {"Logs", app.GetLogsFolder()},
                              {"Localization", app.GetLocalizationFolder()},
                              {"Saves", "Saves\\"}};
    for (const Folder& folder : folders)
    {
        if (ConsoleWordEquals(folder.name, typed))
            return folder.path;
    }
    return nullptr;
}

// Opens an engine path with the desktop's handler.
void OpenWithDesktop(NConsoleCommands& commands, const char* path)
{
    commands.GetApp()->OpenUrl(NString(PlatformResolvePath(path).c_str()));
}
} // namespace

void ConsoleCmdOpenFolder(NConsoleCommands& commands, const NConsoleWords& words)
{
    NBaseGame* app = commands.GetApp();
    if (!app)
        return;
    const char* subfolder = nullptr;
    if (words.GetCount() >= 2)
    {
        subfolder = OpenableUserFolder(*app, words[1]);
        if (!subfolder)
        {
            commands.Printf("folder \"%s\" cannot be opened: use Config, Logs, Localization or Saves", words[1]);
            return;
        }
    }
    char path[kMaxPathBytes];
    if (!GetUserDataPath(path, false, app->GetProductName(), subfolder) || !PlatformIsDirectory(path))
        return;
    OpenWithDesktop(commands, path);
}

void ConsoleCmdConfig(NConsoleCommands& commands, const NConsoleWords&)
{
    NBaseGame* app = commands.GetApp();
    if (!app)
        return;
    char folder[kMaxPathBytes];
    if (!GetUserDataPath(folder, false, app->GetProductName(), app->GetConfigFolder()))
        return;
    char path[kMaxPathBytes];
    const int written = snprintf(path, sizeof(path), "%s\\%s", folder, app->GetConfigFileName());
    if (written < 0 || written >= static_cast<int>(sizeof(path)) || !PlatformFileExists(path))
        return;
    OpenWithDesktop(commands, path);
}
