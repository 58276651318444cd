#pragma once
// Entity definitions for tests, authored in NDD-XML as the game's own data is
// and compiled by the data build's definition compiler, so a test spawns from
// the same bytes a packaged definition file would hold.

#include "tests/support/TempFolder.h"
#include "tools/NddXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Compiles the text and writes the definition file into the folder; a text the
// compiler refuses fails the test with the compiler's message.
inline void WriteNddXmlDefinition(const TempFolder& folder, const std::string& fileName, std::string_view xml)
{
    std::vector<uint8_t> bytes;
    std::string error;
    const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    ASSERT_TRUE(CompileNddXml(text, (fileName + ".xml").c_str(), bytes, error)) << error;
    folder.WriteFile(fileName, std::string(bytes.begin(), bytes.end()));
}
