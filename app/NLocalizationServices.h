#pragma once
// The localized string tables. Main thread only.

#include "core/NHashedString.h"
#include "core/NString.h"

class NLocalizationServices
{
public:
    virtual void AddLanguage(const char* language, const char* prefix) = 0;
    virtual void AddStringFile(const char* fileName) = 0;
    virtual void SetDefaultPath(bool critical) = 0;
    virtual void SetLocalizedPath(const char* language, bool critical) = 0;
    // A language of the language list, or a folder of the user's
    // localization folder: one whose texts can load.
    virtual bool KnowsLanguage(const char* language) = 0;
    virtual void SetTestFlag(bool on) = 0;
    virtual NString GetString(NHashedString file, NHashedString section, NHashedString key) = 0;
    virtual void Teardown() = 0;

protected:
    ~NLocalizationServices() = default;
};
