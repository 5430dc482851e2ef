// Text between the engine's UTF-8 and the UTF-16 of the Win32 calls.
#include "pf_text_windows.h"

#include <climits>

// Converts text both ways in two passes: the system first gives the length, then fills a string of
// exactly that size. Empty input, or more than INT_MAX units, gives an empty string; error
// messages go through the same narrowing.
std::wstring PfWide(const std::string& text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
    const int bytes = static_cast<int>(text.size());
    // One invalid byte fails the whole call, so the loop below then widens every byte, valid
    // sequences included.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    if (length > 0) {
        std::wstring wide(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, wide.data(), length);
        return wide;
    }
    std::wstring wide;
    wide.reserve(text.size());
    // Unsigned, so that byte 0xF6 becomes U+00F6; a signed char would extend to 0xFFF6.
    for (unsigned char c : text) wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

std::string PfNarrow(const wchar_t* text, size_t length) {
    if (!text || length == 0 || length > static_cast<size_t>(INT_MAX)) return std::string();
    const int units = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, units, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

std::string PfNarrow(const std::wstring& text) { return PfNarrow(text.data(), text.size()); }

std::string PfSystemErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    // No arguments are passed, so inserts such as %1 must stay unexpanded.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? PfNarrow(buffer, length) : std::string();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    // Never empty: RenameOver returns this text, and its caller takes an empty string for success.
    if (text.empty()) text = "system error " + std::to_string(error);
    return text;
}
