#pragma once
// The event web service on the developer console: the "create" action of
// "quil", "quillet" and "vesper", and the printer of the reply tree. Main
// thread only (the handler runs where the client delivers replies).

class NBaseGame;
class NConsoleCommands;
class NServiceXmlNode;

// The console command's reply handler: prints the tree and puts the created
// event's address ("url" of quillet -> quil_event) on the clipboard.
void PrintServiceReply(const NServiceXmlNode& root, NBaseGame* game);
// One console line per attribute ("name: value"), the text, then "[name]" and
// the subtree of each child, indented by four blanks per depth. Lines longer
// than 255 bytes are cut.
void PrintServiceXmlNode(NBaseGame* game, const NServiceXmlNode& node, int depth);
// The "create" action of "quil", "quillet" and "vesper": creates an event.
void CreateServiceEvent(NConsoleCommands& commands);
