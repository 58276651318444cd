#pragma once
// Rich-text markup. Menus, dialogs, the heads-up display and control prompts
// write display texts in a small XML-like markup; ParseMarkupText turns it into
// an NString holding plain text and inline records (core/NInlineTextRecord.h):
//   <img src="set:glyph"/> or "set:glyph:no"  an image record (one character)
//   <font color="#rrggbb[aa]">...</font>       a colour run: opening record,
//                                              content, ending record
//   <br/>                                      a newline byte
//   any other element                          offered to gMarkupTagHandlers;
//                                              else a tag record pair around
//                                              its content
// Element names match without regard to case, attribute names with case. Text
// between elements is kept byte for byte; malformed markup is read as the XML
// reader reads it and nothing is reported.
//
// Globals: gMarkupTagHandlers, empty unless a subsystem adds a handler.
// Threads: main thread only (the XML reader keeps a global source stack).

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NString.h"

#include <cstdint>

class NXmlElement;
class NXmlNode;

// A handler gets the element, the destination string and three arguments that
// are always 0, and returns true when it wrote the element itself.
using NMarkupTagHandlerList = NDelegateList<bool(const NXmlElement*, NString*, int32_t, int32_t, int32_t)>;
extern NMarkupTagHandlerList gMarkupTagHandlers;

// The display text of a markup text (all of its byteLength bytes).
NString ParseMarkupText(const NString& markup);

// Appends the nodes in order to destination, descending into element content.
// The nodes stay with the caller.
void BuildMarkupString(NString& destination, const NArray<NXmlNode*>& nodes);

// Offers an element to the tag handlers; the last handler's answer.
bool CallMarkupTagHandlers(const NXmlElement* element, NString& destination);
