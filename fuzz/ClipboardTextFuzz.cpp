// Clipboard text comes from any program: its bytes, read as UTF-8 and as
// UTF-16, must convert within the lengths given into well-formed text of the
// other form, the size query must match the conversion, and converting the
// result back and forth again must change nothing.

#include "fuzz/FuzzInput.h"

#include "d3d9/layer/win32/Win32.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
bool IsWellFormedUtf16(const std::vector<WCHAR>& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF)
        {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
        else if (text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        {
            return false;
        }
    }
    return true;
}

std::vector<WCHAR> ToWide(const std::vector<char>& bytes)
{
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
    std::vector<WCHAR> out(static_cast<size_t>(needed));
    if (needed <= 0 || MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, out.data(), needed) != needed)
        std::abort();
    return out;
}

std::vector<char> ToNarrow(const std::vector<WCHAR>& units)
{
    if (units.empty())
        return {};
    const int count = static_cast<int>(units.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, units.data(), count, nullptr, 0, nullptr, nullptr);
    std::vector<char> out(static_cast<size_t>(needed));
    if (needed <= 0 ||
        WideCharToMultiByte(CP_UTF8, 0, units.data(), count, out.data(), needed, nullptr, nullptr) != needed)
        std::abort();
    return out;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    // Exact-size copies, so reading past the length given is caught.
    const std::vector<char> bytes(data, data + size);
    const std::vector<WCHAR> wide = ToWide(bytes);
    if (!IsWellFormedUtf16(wide))
        std::abort();
    const std::vector<char> narrow = ToNarrow(wide);
    if (ToWide(narrow) != wide)
        std::abort();

    std::vector<WCHAR> units(size / 2);
    if (!units.empty())
        memcpy(units.data(), data, units.size() * sizeof(WCHAR));
    const std::vector<char> utf8 = ToNarrow(units);
    const std::vector<WCHAR> back = ToWide(utf8);
    if (!IsWellFormedUtf16(back) || ToNarrow(back) != utf8)
        std::abort();
    return 0;
}
