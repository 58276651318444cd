#pragma once
// A recorded game kept as text, for the test builds that replay it through
// the input recorder. One line each; blank lines and lines starting with '#'
// are skipped:
//   "seed <n>"                          the shared generator's seed as playback starts
//   "<step> <group> <control> <value>"  the control's value from that fixed step on
// The steps never go down. Controls are named, so the file does not depend on
// the order the program made them in.

#include "core/NHashedString.h"
#include "input/NControlMgr.h"
#include "input/NInputRecorder.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

struct RecordedChange
{
    int32_t mStep = 0;
    std::string mGroup;
    std::string mControl;
    float mValue = 0.0f;
};

struct RecordedGame
{
    uint32_t mSeed = 0;
    std::vector<RecordedChange> mChanges;

    int32_t LastStep() const { return mChanges.empty() ? 0 : mChanges.back().mStep; }
};

namespace recorded_game_detail
{
inline std::string_view NextWord(std::string_view& line)
{
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos)
    {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const size_t end = line.find_first_of(" \t\r");
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return word;
}

template <typename T> bool ParseNumber(std::string_view word, T& out)
{
    const auto result = std::from_chars(word.data(), word.data() + word.size(), out);
    return !word.empty() && result.ec == std::errc() && result.ptr == word.data() + word.size();
}
} // namespace recorded_game_detail

// Reads a recording from text; false with error naming the first bad line.
inline bool ReadRecordedGame(std::string_view text, RecordedGame& out, std::string& error)
{
    using namespace recorded_game_detail;
    out = RecordedGame();
    bool seeded = false;
    int lineNumber = 0;
    while (!text.empty())
    {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view first = NextWord(line);
        if (first.empty() || first.front() == '#')
            continue;
        bool good = false;
        if (first == "seed")
        {
            good = !seeded && ParseNumber(NextWord(line), out.mSeed);
            seeded = true;
        }
        else
        {
            RecordedChange change;
            good = ParseNumber(first, change.mStep) && change.mStep >= 0 && change.mStep >= out.LastStep();
            change.mGroup = NextWord(line);
            change.mControl = NextWord(line);
            good = good && !change.mControl.empty() && ParseNumber(NextWord(line), change.mValue);
            out.mChanges.push_back(change);
        }
        if (!good || !NextWord(line).empty())
        {
            error = "line " + std::to_string(lineNumber) + " is not a seed or a step, group, control and value";
            return false;
        }
    }
    if (!seeded)
        error = "the recording has no seed";
    return seeded;
}

// Reads the recording the file VELK_RECORDED_GAME names, else the one the
// build names (the test builds define VELK_RECORDED_GAME).
inline bool LoadRecordedGame(RecordedGame& out, std::string& error)
{
    const char* path = getenv("VELK_RECORDED_GAME");
    if (path == nullptr)
        path = VELK_RECORDED_GAME;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
    {
        error = std::string("cannot read the recording ") + path;
        return false;
    }
    return ReadRecordedGame(text.str(), out, error);
}

// Starts the input recorder playing the recording (after its start delay);
// false with error when the recording names a control the recorder does not
// play.
inline bool PlayRecordedGame(const RecordedGame& game, std::string& error)
{
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    recorder->Stop();
    recorder->TogglePlayback();
    const NArray<NControlValueEntry>& entries = recorder->GetControlList();
    const NArray<NControlGroup*>& groups = NControlMgr::GetInstance()->GetGroups();
    NArray<NInputRecorder::Record> records;
    for (const RecordedChange& change : game.mChanges)
    {
        const NHashedString group = NHashedString::FromText(change.mGroup.c_str());
        const NHashedString control = NHashedString::FromText(change.mControl.c_str());
        int32_t found = -1;
        for (uint32_t i = 0; i < entries.GetCount() && found < 0; ++i)
        {
            const NControlGroup* entryGroup = groups[static_cast<uint32_t>(entries[i].mGroupIndex)];
            if (entryGroup->mId == group &&
                entryGroup->mControls[static_cast<uint32_t>(entries[i].mControlIndex)]->mId == control)
                found = static_cast<int32_t>(i);
        }
        if (found < 0)
        {
            error = "the recorder plays no control " + change.mGroup + " " + change.mControl;
            recorder->Stop();
            return false;
        }
        records.Add(NInputRecorder::Record{found, change.mValue, change.mStep});
    }
    recorder->SetRecording(game.mSeed, records);
    return true;
}
