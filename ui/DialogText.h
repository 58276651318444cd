#pragma once
// Dialog text: every text a dialog shows, and every command line and
// condition it runs, is first resolved from its localization keys and then
// has its tokens substituted:
//   [name] [name:format]  a script value of the dialog's two parties (the
//                         provider acting, its consumer the other), printed
//                         by its type; "[name:loc]" a string of the section
//                         the provider's text-section map gives the name
//   {group:control}       the display text of the control's binding
//   {img:set:glyph}       an inline glyph image
// A replacement is never scanned again. Formats inside tokens and the time
// formats come from texts a translation may supply, so only a format asking
// for exactly one value of the expected type is used; any other falls back
// to the plain one. Text substituted into a command line or a condition
// cannot bring a command separator (';' or a line break) with it.
//
// Main thread only (script values, the localization manager, markup).

#include "core/NHashedString.h"
#include "core/NString.h"

class NDefNode;
class NDialogProviderComponent;

// Where a formatted text goes.
enum class NDialogTextUse
{
    kShown,   // shown to the player
    kCommand, // run as a command line or a condition line
};

// The text for the keys: the text itself with noLoc; " " when section and
// text are both empty; the string of file, section and text when file is
// given; else the application's text for "Strings", section and text.
NString ResolveDialogText(bool noLoc, const NString& file, const NString& section, const NString& text);
// The same from a block's "NoLoc" (a truth word), "File", "Section" and "Text".
NString ResolveBlockText(const NDefNode& block);

// Value tokens, then binding tokens, in place. provider may be null: value
// tokens then stay as written, as they do while it has no live consumer.
void FormatDialogText(const NDialogProviderComponent* provider, NString& text,
                      NDialogTextUse use = NDialogTextUse::kShown);
// Binding and glyph tokens in place; a text that gained markup is converted
// to inline records.
void FormatControlTokens(NString& text, NDialogTextUse use = NDialogTextUse::kShown);
// FormatDialogText on the attribute of block and of every block below it.
void FormatTextAttributes(const NDialogProviderComponent* provider, NDefNode& block, NHashedString attribute,
                          NDialogTextUse use = NDialogTextUse::kShown);

// Seconds as hours, minutes and seconds through the three localized formats
// of "General", "DialogHints".
NString FormatDialogTime(float seconds);

// A resolved and formatted text made ready to show: "\n" escapes become line
// breaks and "<img" elements inline images.
NString PrepareShownText(const NString& text);
