/*
 * Builds the list of entries for a package from folder trees and hands it to the package writer.
 * PackFolder gathers first and writes second, and GatherPackageFiles runs the same walk over the
 * authored folder and then over the generated ones. An entry carries either its bytes, for a
 * definition, or just a source path and size. All walks append to one list, which is sorted and
 * checked for equal names at the end. A failure returns false with a message in error and may
 * leave the list partly filled.
 */
#include "tools/PackageFolder.h"

#include "tools/NddXml.h"
#include "tools/ToolFile.h"

#include <algorithm>
#include <string_view>

namespace
{
constexpr std::string_view kSourceSuffix = ".ndd.xml";
constexpr std::string_view kXmlSuffix = ".xml";
constexpr std::string_view kTechniqueListSuffix = "_GLSL.xml";

// Looks at each part of the path, so a file deep inside a dot folder counts as hidden too. The
// path must be relative to the packed folder, or a dot folder above it would hide everything.
bool IsHidden(const std::filesystem::path& relative)
{
    for (const std::filesystem::path& part : relative)
    {
        if (part.native().starts_with('.'))
            return true;
    }
    return false;
}

// "fx/glow/a.xml" becomes "fx\glow\a.xml". The separator goes in only once the name has text, so
// no name starts with a backslash.
std::string EngineName(const std::filesystem::path& relative)
{
    std::string name;
    for (const std::filesystem::path& part : relative)
    {
        if (!name.empty())
            name += '\\';
        name += part.native();
    }
    return name;
}

bool DefinitionBytes(const std::filesystem::path& source, const std::filesystem::path& relative,
                     const std::filesystem::path& compiledFolder, std::vector<uint8_t>& bytes, std::string& error)
{
    // With a compiled folder given there is no falling back to the source: a definition that
    // cannot be read there ends the packing.
    if (!compiledFolder.empty())
    {
        std::filesystem::path compiled = compiledFolder / relative;
        compiled.replace_extension(); // "X.ndd.xml" -> "X.ndd"
        if (!ReadToolFile(compiled, bytes, error))
        {
            error += " (the compiled form of " + source.string() + ")";
            return false;
        }
        return true;
    }
    std::vector<uint8_t> text;
    // The compiler runs only after the source was read, so error tells of the step that failed
    // first.
    return ReadToolFile(source, text, error) && CompileNddXml(text, source.c_str(), bytes, error);
}

// Why an entry that is neither a regular file nor a folder is left out.
std::string SkipReason(const std::filesystem::directory_entry& entry)
{
    std::error_code code;
    if (entry.is_symlink(code))
    {
        std::error_code target;
        const std::filesystem::file_status status = std::filesystem::status(entry.path(), target);
        // Has to come before the existence test: a loop yields no usable status either and would
        // be reported as dangling.
        if (target == std::errc::too_many_symbolic_link_levels)
            return "a symbolic link loop";
        if (!std::filesystem::exists(status))
            return "a dangling symbolic link";
        if (std::filesystem::is_directory(status))
            return "a symbolic link to a folder (folders are not followed through links)";
    }
    // Reached by FIFOs, sockets and devices, and by links that lead to one of them.
    return "not a regular file";
}

// Adds an entry for every file below folder; with definitions set, sources
// "X.ndd.xml" become "X.ndd".
bool AddFolderFiles(const std::filesystem::path& folder, const std::filesystem::path& compiledFolder,
                    bool definitions, std::vector<NPackageInput>& files, std::string& error,
                    std::vector<std::string>* skipped)
{
    std::error_code code;
    if (!std::filesystem::is_directory(folder, code))
    {
        error = folder.string() + " is not a folder";
        return false;
    }
    std::filesystem::recursive_directory_iterator it(folder, code);
    // A failed increment also ends the loop, so the code is looked at again behind it to tell a
    // complete walk from a broken one.
    for (; !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
    {
        // Works on the spelling alone, so a linked file keeps the name of the link and not that of
        // its target.
        const std::filesystem::path relative = it->path().lexically_relative(folder);
        if (IsHidden(relative))
        {
            // The files below would be found hidden anyway; not entering the folder saves the walk
            // and keeps an unreadable hidden folder from failing it.
            if (it->is_directory(code))
                it.disable_recursion_pending();
            continue;
        }
        std::error_code kind;
        // Real folders get no entry, the iterator enters them by itself. A link to a folder falls
        // through to the next test and is skipped with a reason.
        if (it->is_directory(kind) && !it->is_symlink(kind))
            continue;
        // This test follows links, so a link to a regular file is packed like the file itself.
        if (!it->is_regular_file(kind))
        {
            if (skipped != nullptr)
                skipped->push_back(it->path().string() + ": " + SkipReason(*it));
            continue;
        }

        NPackageInput file;
        std::string name = EngineName(relative);
        bool read = false;
        if (definitions && name.ends_with(kSourceSuffix))
        {
            // Cuts only the last four characters, "X.ndd.xml" to "X.ndd". The relative path keeps
            // the source spelling, from which the compiled path is derived.
            name.resize(name.size() - kXmlSuffix.size());
            read = DefinitionBytes(it->path(), relative, compiledFolder, file.mData, error);
        }
        else
        {
            file.mSourcePath = it->path().string();
            file.mSourceSize = it->file_size(kind);
            read = !kind;
            if (!read)
                error = "cannot measure " + file.mSourcePath + ": " + kind.message();
        }
        if (!read)
            return false;
        // Measured after the cut above, since the shortened name is the one stored.
        if (name.size() > kPackageMaxNameLength)
        {
            error = it->path().string() + ": its package name is " + std::to_string(name.size()) +
                    " bytes long; a package holds names of at most " + std::to_string(kPackageMaxNameLength);
            return false;
        }
        file.mName = std::move(name);
        files.push_back(std::move(file));
        // A technique list brings its compiled effect "X.fxo" along.
        if (definitions && !compiledFolder.empty() && files.back().mName.ends_with(kTechniqueListSuffix))
        {
            // "fx\Glow_GLSL.xml" adds "fx\Glow.fxo", read from "fx/Glow.fxo" below the compiled
            // folder. The new name is five characters shorter than one that passed the length
            // check, so it needs no check of its own.
            NPackageInput effect;
            effect.mName = files.back().mName;
            effect.mName.replace(effect.mName.size() - kTechniqueListSuffix.size(), kTechniqueListSuffix.size(),
                                 ".fxo");
            std::filesystem::path compiled = compiledFolder / relative;
            std::string leaf = compiled.filename().string();
            compiled.replace_filename(leaf.substr(0, leaf.size() - kTechniqueListSuffix.size()) + ".fxo");
            effect.mSourcePath = compiled.string();
            effect.mSourceSize = std::filesystem::file_size(compiled, kind);
            // A technique list without its compiled effect fails the whole walk rather than giving
            // a package that lacks it.
            if (kind)
            {
                error = "cannot measure " + effect.mSourcePath + " (the compiled form of " + it->path().string() +
                        "): " + kind.message();
                return false;
            }
            files.push_back(std::move(effect));
        }
    }
    if (code)
    {
        error = "cannot list " + folder.string() + ": " + code.message();
        return false;
    }
    return true;
}
} // namespace

bool GatherPackageFiles(const std::filesystem::path& folder, const std::filesystem::path& compiledFolder,
                        std::vector<NPackageInput>& files, std::string& error,
                        const std::vector<std::filesystem::path>& generatedFolders,
                        std::vector<std::string>* skipped)
{
    files.clear();
    if (!AddFolderFiles(folder, compiledFolder, true, files, error, skipped))
        return false;
    for (const std::filesystem::path& generated : generatedFolders)
    {
        // No compiled folder and definitions off: a generated "X.ndd.xml" would keep its name and
        // bytes.
        if (!AddFolderFiles(generated, {}, false, files, error, skipped))
            return false;
    }
    // A folder walk has no fixed order, so the sort makes the order repeatable. It also brings
    // equal names together, on which the comparison of neighbours below relies.
    std::sort(files.begin(), files.end(),
              [](const NPackageInput& a, const NPackageInput& b) { return a.mName < b.mName; });
    for (size_t i = 1; i < files.size(); ++i)
    {
        if (files[i].mName == files[i - 1].mName)
        {
            error = files[i].mName + " is both authored and generated";
            return false;
        }
    }
    return true;
}

bool PackFolder(const std::filesystem::path& folder, const std::filesystem::path& compiledFolder,
                const std::filesystem::path& outPath, std::string& error,
                const std::vector<std::filesystem::path>& generatedFolders, std::vector<std::string>* skipped)
{
    std::vector<NPackageInput> files;
    // Gathering comes before anything is created, so a failure here leaves the output path
    // untouched.
    if (!GatherPackageFiles(folder, compiledFolder, files, error, generatedFolders, skipped))
        return false;
    std::error_code ignored;
    // A bare file name has no parent to create. The error code is not looked at; the result of the
    // write below decides.
    if (outPath.has_parent_path())
        std::filesystem::create_directories(outPath.parent_path(), ignored);
    if (!WritePackageFile(outPath.c_str(), files, error))
    {
        error = outPath.string() + ": " + error;
        return false;
    }
    return true;
}
