/*
 * Sends one fixed event request and shows the answer. CreateServiceEvent gathers the fields and
 * names PrintServiceReply as the handler, which receives the reply tree later, prints it
 * recursively and copies the event's address to the clipboard. Output passes through a fixed line
 * buffer, so long texts are cut rather than wrapped.
 */
#include "online/ServiceConsole.h"

#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "app/NConsoleSystem.h"
#include "core/NServiceXmlNode.h"

#include <cstdio>

namespace
{
constexpr int kLineBytes = 256;

// Four blanks per depth level, then the formatted text, cut to the line.
void PrintIndented(int depth, const char* format, const char* first, const char* second = nullptr)
{
    char line[kLineBytes];
    int used = 0;
    // Stops one byte short of the buffer so that snprintf has room for its terminating zero: depth
    // 64 asks for 256 blanks, gets 255, and no text follows.
    for (int i = 0; i < depth * 4 && used < kLineBytes - 1; ++i)
        line[used++] = ' ';
    // Reply text enters as an argument and not as the format, so a percent sign in it is not read
    // as a conversion. A format with a single %s ignores the null second.
    snprintf(line + used, size_t(kLineBytes - used), format, first, second);
    ConsolePrint(line);
}
} // namespace

void PrintServiceReply(const NServiceXmlNode& root, NBaseGame* game)
{
    PrintServiceXmlNode(game, root, 0);
    const NServiceXmlNode& quillet = root.GetChildren().Find(NString("quillet"));
    // A reply lacking the element or the attribute gives an empty url, and the clipboard then
    // keeps its content.
    const NString& url = quillet.GetChildren().Find(NString("quil_event")).GetAttributes().Find(NString("url"));
    // The address only ever goes to the clipboard: the reply is not trusted
    // enough to open anything.
    if (!url.IsEmpty() && game && game->GetPlatform())
        game->GetPlatform()->SetClipboardText(url);
}

void PrintServiceXmlNode(NBaseGame* game, const NServiceXmlNode& node, int depth)
{
    for (const auto* attribute = node.GetAttributes().GetFirst(); attribute; attribute = attribute->Successor())
        PrintIndented(depth, "%s: %s", attribute->GetKey().GetText(), attribute->GetValue().GetText());
    if (!node.GetText().IsEmpty())
        PrintIndented(depth, "%s", node.GetText().GetText());
    for (const auto* child = node.GetChildren().GetFirst(); child; child = child->Successor())
    {
        PrintIndented(depth, "[%s]", child->GetKey().GetText());
        PrintServiceXmlNode(game, child->GetValue(), depth + 1);
    }
}

void CreateServiceEvent(NConsoleCommands& commands)
{
    NBaseGame* app = commands.GetApp();
    if (!app)
        return;
    char gameId[16];
    // Sixteen bytes hold any 32-bit number: at most 11 characters with the sign, and the zero.
    snprintf(gameId, sizeof(gameId), "%d", app->GetVesperId());
    NStringMap fields;
    fields.Set(NString("action"), NString("createevent"));
    fields.Set(NString("id_game"), NString(gameId));
    fields.Set(NString("id_event"), NString("2"));
    fields.Set(NString("id_award"), NString("4"));
    fields.Set(NString("uses"), NString("15"));
    fields.Set(NString("%player"), NString("Placeholdermans"));
    fields.Set(NString("%thing"), NString("a shambling horror"));
    fields.Set(NString("%loot"), NString("500 gold coins"));
    app->BeginServiceRequest(fields, &PrintServiceReply);
}
