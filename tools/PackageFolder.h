#pragma once
// Packing a folder of authored data into a package (".npk").
//
// Every regular file below the folder becomes one entry, named by its path
// relative to the folder with '\' between the parts (the spelling the engine
// asks for), in ascending name order so a package is the same on every build.
// Files and folders whose names start with '.' are not data and are left out;
// any other entry that is no regular file or folder (a dangling link, a link
// loop, a link to a folder, a FIFO) is skipped and named with the reason.
// A definition source "X.ndd.xml" is stored as "X.ndd": taken from the same
// relative path below a folder of compiled definitions when one is given,
// otherwise compiled in memory. Files below the folders of generated data
// (sounds, fonts and pictures the build made) become entries as they are. Other
// files are only measured here: their bytes are copied while the package is
// written, after its size was checked.

#include "data/PackageFile.h"

#include <filesystem>
#include <string>
#include <vector>

// The entries of the folder; false with a message naming the file at fault.
// Each skipped entry adds "<path>: <reason>" to skipped when it is given.
bool GatherPackageFiles(const std::filesystem::path& folder, const std::filesystem::path& compiledFolder,
                        std::vector<NPackageInput>& files, std::string& error,
                        const std::vector<std::filesystem::path>& generatedFolders = {},
                        std::vector<std::string>* skipped = nullptr);

// GatherPackageFiles, then the package written to outPath.
bool PackFolder(const std::filesystem::path& folder, const std::filesystem::path& compiledFolder,
                const std::filesystem::path& outPath, std::string& error,
                const std::vector<std::filesystem::path>& generatedFolders = {},
                std::vector<std::string>* skipped = nullptr);
