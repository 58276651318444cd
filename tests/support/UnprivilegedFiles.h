#pragma once
// Makes the calling thread reach files as an ordinary user while it lives. Run
// as root (as CI runs the tests), no file permission binds the test, so a
// test of what happens when one does would see nothing: it takes this first.
// The folder given, with everything in it, is handed to that user, so the
// test keeps working in it. Linux checks file access against the thread's
// file-system ids, which leave the rest of the process as it was.

#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

class UnprivilegedFiles
{
public:
    explicit UnprivilegedFiles(const std::filesystem::path& folder)
    {
        if (geteuid() != 0)
        {
            mInForce = true;
            return;
        }
        std::error_code ignored;
        lchown(folder.c_str(), kNobody, kNobody);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
            lchown(entry.path().c_str(), kNobody, kNobody);
        setfsgid(kNobody);
        setfsuid(kNobody);
        // An id that is not valid changes nothing and answers the one in force.
        mSwitched = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == kNobody;
        mInForce = mSwitched;
    }

    ~UnprivilegedFiles()
    {
        if (!mSwitched)
            return;
        setfsuid(0);
        setfsgid(0);
    }

    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

    // False when root's rights could not be given up (no right to change ids).
    bool InForce() const { return mInForce; }

private:
    static constexpr uid_t kNobody = 65534;

    bool mSwitched = false;
    bool mInForce = false;
};
