// Text between the engine and the Win32 calls: the engine's paths are UTF-8 in
// std::string, the calls take UTF-16. Private to the Windows platform files.
#pragma once
#include <windows.h>

#include <string>

// A path for a Win32 call. Bytes that are no UTF-8 are taken one by one as Latin-1, so
// that a name written by a Latin-1 editor still reaches its file.
std::wstring PfWide(const std::string& text);
// A name from a Win32 call as UTF-8 (a broken UTF-16 pair becomes U+FFFD).
std::string PfNarrow(const wchar_t* text, size_t length);
std::string PfNarrow(const std::wstring& text);
// The system's words for an error code, without the closing full stop.
std::string PfSystemErrorText(DWORD error);
