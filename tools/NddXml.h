#pragma once
// NDD-XML, the text form in which definitions are authored, and the binary
// definition files (".ndd") the build makes of it.
//
// NDD-XML: one element per node (element name = node name), its attributes
// are the node's attributes with the value bytes exactly as written (no
// entities are decoded), child elements are the children in order, and text
// between tags is white space only. Comments may stand anywhere white space
// may; an XML declaration only before the root element.
//
// The engine's XML reader is forgiving and its definition reader has fixed
// limits, so the compiler refuses whatever either would read differently from
// what the author wrote: names or values over 1023 bytes, NUL or 0x7F bytes,
// text content, unquoted or repeated attributes, '<' or '>' inside values or
// comments, unbalanced tags, a second root, and nesting the reader would cut.
// Every refusal names the file, the line and the element.
//
// The tools run single-threaded; the functions share the engine's main-thread
// state (the XML reader's source stack, the name registry).

#include "core/NXml.h"
#include "data/NDefNode.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Deepest element below the root whose content the engine's XML reader still
// parses; the definition reader allows more.
inline constexpr uint32_t kNddMaxNesting = kXmlMaxDepth - 2;
static_assert(kNddMaxNesting <= NDefNode::kMaxDepth);

// Definition file header, which the engine's reader skips: ".ndd", u16 1, u16 0.
inline constexpr uint8_t kNddFileHeader[NDefNode::kFileHeaderBytes] = {'.', 'n', 'd', 'd', 1, 0, 0, 0};

// Reads NDD-XML text into root (cleared first). fileName only names the file
// in the message left in error on refusal.
bool ParseNddXml(std::span<const uint8_t> text, const char* fileName, NDefNode& root, std::string& error);

// The NDD-XML text of a tree: LF line ends, two blanks per level, attributes
// in the node's (id) order, childless nodes self-closed. False when a name or
// value cannot be written so that it reads back the same (a name with blanks
// or markup characters, a value holding '<', '>' or both quote characters).
bool WriteNddXml(const NDefNode& root, std::string& out, std::string& error);

// The bytes of a definition file: header, then the root node.
void BuildNddFile(const NDefNode& root, std::vector<uint8_t>& out);

// Reads a whole definition file; false with a message naming the offset when
// it is short, damaged or holds bytes after its root node. notes (when given)
// tells what the engine's reader changed in the texts it kept.
bool ParseNddFile(std::span<const uint8_t> bytes, NDefNode& root, std::string& error,
                  NDefNode::ReadNotes* notes = nullptr);

// The warnings a tool prints for what a read changed ("2 strings were cut at a
// NUL byte, the first at offset 40: ..."); empty when it changed nothing.
std::vector<std::string> DescribeReadNotes(const NDefNode::ReadNotes& notes);

// Compiles NDD-XML to definition file bytes, then reads them back the
// engine's way and refuses any difference.
bool CompileNddXml(std::span<const uint8_t> text, const char* fileName, std::vector<uint8_t>& out, std::string& error);

// Same name ids, same attributes (ids and bytes) and equal children in order.
bool DefNodesEqual(const NDefNode& a, const NDefNode& b);
