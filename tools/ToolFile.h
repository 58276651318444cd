#pragma once
// File access of the build-time tools: whole files in and out. Outputs are
// written by replacement (PlatformReplaceFile), so an interrupted build never
// leaves a half-written output that looks current.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

// The whole file; false with a message naming the path.
bool ReadToolFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);

// Creates the parent folders, then replaces path with bytes.
bool WriteToolFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);

// Walks the lines of a recipe text that hold a word ('#' starts a comment):
// onLine reads the line's words and gets "line N: " to begin an error with;
// the walk stops, returning false, when onLine does.
bool ForEachRecipeLine(const std::string& text,
                       const std::function<bool(std::istringstream& words, const std::string& where)>& onLine);
