/*
 * Carries text between the engine and the system clipboard. Reading opens the clipboard, converts
 * the locked global block and copies it into an NString; writing fills a global block with the
 * converted text and hands it over. Both go through the two converters, which size their array by
 * a first call and fill it by a second.
 */
#include "d3d9/backend/app/Win32ClipboardText.h"

#include "core/NLog.h"

#include <cstring>

int ToWideString(const char* text, WCHAR** out)
{
    *out = nullptr;
    // A length of -1 takes the terminator in: "ab" counts 3 units, so the answer is 6 bytes.
    const int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (count <= 0)
        return 0;
    *out = new WCHAR[static_cast<size_t>(count)];
    MultiByteToWideChar(CP_UTF8, 0, text, -1, *out, count);
    return count * static_cast<int>(sizeof(WCHAR));
}

void ToNarrowString(const WCHAR* text, char** out)
{
    *out = nullptr;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return;
    *out = new char[static_cast<size_t>(bytes)];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, *out, bytes, nullptr, nullptr);
}

NString GetClipboardText(HWND owner)
{
    NString result;
    if (!OpenClipboard(owner))
        return result;
    // Cleared first, so that an error left by an earlier call is not taken for a timeout.
    SetLastError(ERROR_SUCCESS);
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data && GetLastError() == ERROR_TIMEOUT)
        WriteLogLine("The clipboard could not be read (its holder did not answer in time); it reads as empty.");
    if (data)
    {
        HGLOBAL block = reinterpret_cast<HGLOBAL>(data);
        if (const auto* wide = static_cast<const WCHAR*>(GlobalLock(block)))
        {
            char* narrow = nullptr;
            ToNarrowString(wide, &narrow);
            if (narrow)
                result = NString::FromOutsideText(narrow, static_cast<int>(strlen(narrow)));
            delete[] narrow;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return result;
}

void SetClipboardTextWin32(HWND owner, NString text)
{
    if (!OpenClipboard(owner))
        return;
    WCHAR* wide = nullptr;
    const int bytes = ToWideString(text.GetText(), &wide);
    HGLOBAL block = bytes > 0 ? GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes)) : nullptr;
    if (block)
    {
        memcpy(GlobalLock(block), wide, static_cast<size_t>(bytes));
        GlobalUnlock(block);
        // Emptied only once the new block is filled, as this drops the previous contents.
        EmptyClipboard();
        // The clipboard owns the block once it took it.
        if (!SetClipboardData(CF_UNICODETEXT, reinterpret_cast<HANDLE>(block)))
            GlobalFree(block);
    }
    delete[] wide;
    CloseClipboard();
}

void SetClipboardText(const NString& text, HWND owner)
{
    SetClipboardTextWin32(owner, text);
}
