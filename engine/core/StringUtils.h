#pragma once

#include <cstdarg>
#include <string>

namespace engine::StringUtils
{

/// printf-style formatting into a new string. Output longer than 102,399 bytes is cut
/// to that length. Numbers are written by the C locale's rules (decimal point)
/// whatever the process locale. Empty when the work buffer cannot be allocated.
std::string format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/// The same into `out`; false (and `out` unchanged) when the work buffer cannot be
/// allocated.
bool vformat(std::string& out, const char* format, va_list args);

/// True for the UTF-16 code units that break lines as white space.
bool isUnicodeSpace(char16_t ch);

/// True for CJK code units (radicals, kana, Hangul syllables, ideographs and their
/// compatibility forms) after which a line may break.
bool isCJKUnicode(char16_t ch);

/// Converts well-formed UTF-8 to UTF-16 (code points above U+FFFF as surrogate pairs).
/// On ill-formed or truncated input returns false and leaves `out` unchanged. The
/// output stops before a U+0000 in the input.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& out);

/// Converts UTF-16 to UTF-8. A leading byte-order mark FEFF is skipped; a leading
/// FFFE means the units are byte-swapped. Unpaired surrogates make it return false
/// with `out` emptied.
bool UTF16ToUTF8(const std::u16string& utf16, std::string& out);

} // namespace engine::StringUtils
