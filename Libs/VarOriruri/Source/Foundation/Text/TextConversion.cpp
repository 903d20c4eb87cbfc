// Conversions between wide text, UTF-8, narrow text and named character sets.
#include "Foundation/Text/TextConversion.h"

#include "Foundation/Text/IconvConverter.h"

#include <atomic>
#include <cstring>
#include <cwchar>

using Invalid = CIconvConverter::Invalid;

namespace
{

// The view borrows the caller's text, which must outlive it; count is in characters, the view's
// size in bytes.
std::string_view WideBytes(const wchar_t* text, size_t count)
{
    return {reinterpret_cast<const char*>(text), count * sizeof(wchar_t)};
}

OsString BytesToWide(const std::string& bytes)
{
    // Only whole characters are taken; with a 4-byte wchar_t, 10 bytes give two and the last two
    // bytes are dropped.
    OsString wide(bytes.size() / sizeof(wchar_t), L'\0');
    if (!wide.empty())
        std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
    return wide;
}

bool IsAsciiWide(const wchar_t* text, size_t count)
{
    // The cast turns a negative wchar_t into a large value, so it does not pass as ASCII.
    for (size_t i = 0; i < count; ++i)
        if (static_cast<unsigned>(text[i]) > 0x7F)
            return false;
    return true;
}

// Gives the index of the first byte from 0x80 up, or the full size when the text is pure ASCII.
size_t AsciiLength(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

std::string UpperAscii(const char* name)
{
    std::string upper(name ? name : "");
    // Only a to z are changed, so the result does not depend on the locale.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Width of one unit of the encoding: how far to skip past an invalid one.
size_t UnitSize(int code)
{
    switch (code)
    {
    case kEncodingUtf16BE:
    case kEncodingUtf16LE:
        return 2;
    case kEncodingUtf32BE:
    case kEncodingUtf32LE:
        return 4;
    default:
        return 1;
    }
}

// Encodings whose text is not a superset of ASCII: their bytes cannot be
// copied even when every one is below 0x80.
bool IsAsciiCompatible(int code)
{
    // In UTF-16, for example, "A" is the byte pair 41 and 00, and ISO-2022-JP switches character
    // sets with escape sequences made of ASCII bytes.
    switch (code)
    {
    case kEncodingUtf16BE:
    case kEncodingUtf16LE:
    case kEncodingUtf32BE:
    case kEncodingUtf32LE:
    case kEncodingIso2022Jp:
    case kEncodingReplacement:
        return false;
    default:
        return true;
    }
}

// The x-user-defined decoder (https://encoding.spec.whatwg.org/#x-user-defined-decoder): ASCII as is,
// 0x80-0xFF to U+F780-U+F7FF.
utfstring DecodeUserDefined(std::string_view text)
{
    utfstring out;
    // The code points from U+F780 to U+F7FF take three bytes each in UTF-8, so this is the upper
    // limit.
    out.reserve(text.size() * 3);
    for (const char ch : text)
    {
        // Taken as unsigned because char may be negative. Byte 0x9C gives 0xF780 + 0x1C, which is
        // U+F79C.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out.push_back(ch);
        else
            out += CodePointToUtf8(0xF780 + (b - 0x80));
    }
    return out;
}

// The windows-1252 single-byte decoder (https://encoding.spec.whatwg.org/#single-byte-decoder): the five
// bytes the code page leaves unassigned decode as the C1 controls of the same
// value, as the standard's index says.
utfstring DecodeWindows1252(std::string_view text)
{
    static constexpr char kUnassigned[] = "\x81\x8D\x8F\x90\x9D";
    utfstring out;
    CIconvConverter converter("CP1252", "UTF-8");
    size_t start = 0;
    // Pieces between the five bytes go through one converter, and each of the five is appended by
    // hand. When the text ends in such a byte, start equals the size, and the last turn converts
    // an empty piece and leaves the loop.
    while (start <= text.size())
    {
        size_t stop = text.find_first_of(std::string_view(kUnassigned, 5), start);
        if (stop == std::string_view::npos)
            stop = text.size();
        converter.Convert(text.substr(start, stop - start), 1, Invalid::Replace, out);
        if (stop == text.size())
            break;
        out += CodePointToUtf8(static_cast<unsigned char>(text[stop]));
        start = stop + 1;
    }
    return out;
}

} // namespace

utfstring OsToUtf8(const wchar_t* text, size_t count)
{
    if (count == 0)
        return {};
    // ASCII needs no iconv descriptor. A zero character counts as ASCII here, so zeros within
    // count are kept.
    if (IsAsciiWide(text, count))
    {
        utfstring narrow(count, '\0');
        for (size_t i = 0; i < count; ++i)
            narrow[i] = static_cast<char>(text[i]);
        return narrow;
    }
    return OsToUtf8NoShortcut(text, count);
}

utfstring OsToUtf8NoShortcut(const wchar_t* text, size_t count)
{
    // The unit is one whole wchar_t, so a value that iconv rejects is replaced by one U+FFFD and
    // reading resumes at the next character.
    utfstring out = CIconvConverter::Run(kWideCharsetName, "UTF-8", WideBytes(text, count), sizeof(wchar_t),
                                         Invalid::Replace);
    SanitizeUtf8(out);
    return out;
}

utfstring OsToUtf8(const OsString& text)
{
    return OsToUtf8(text.data(), text.size());
}

utfstring OsToUtf8(const wchar_t* text)
{
    return text ? OsToUtf8(text, std::wcslen(text)) : utfstring();
}

OsString Utf8ToOs(std::string_view text)
{
    if (text.empty())
        return {};
    // ASCII bytes equal their code points, so each is simply widened.
    if (AsciiLength(text) == text.size())
        return OsString(text.begin(), text.end());
    return BytesToWide(CIconvConverter::Run("UTF-8", kWideCharsetName, text, 1, Invalid::Replace));
}

OsString Utf8ToOs(const char* text)
{
    return text ? Utf8ToOs(std::string_view(text)) : OsString();
}

OsString Utf8ToOs(const utfstring& text)
{
    // Passing c_str() ends the text at its first zero byte, unlike the string_view form, which
    // converts the full length.
    return Utf8ToOs(text.c_str());
}

utfstring AnsiToUtf8(const char* text)
{
    // Narrow text is taken to be UTF-8 already, so the bytes are copied without conversion or
    // repair.
    return text ? utfstring(text) : utfstring();
}

utfstring AnsiToUtf8(const std::string& text)
{
    return text;
}

std::string OsToNarrow(const OsString& text)
{
    // Goes through the terminated form, so the text ends at its first zero character.
    return OsToNarrow(text.c_str());
}

std::string OsToNarrow(const wchar_t* text)
{
    std::string narrow = OsToUtf8(text);
    narrow.resize(std::strlen(narrow.c_str()));
    return narrow;
}

OsString CharsetToOs(const char* text, const char* charset)
{
    if (!text || !*text)
        return {};
    const std::string name = UpperAscii(charset);
    // The text ends at its first zero byte. A charset name that iconv does not know gives an empty
    // string, since the converter then never opens.
    return BytesToWide(CIconvConverter::Run(name.c_str(), kWideCharsetName, text, 1, Invalid::Replace));
}

std::string OsToCharset(const wchar_t* text, const char* charset)
{
    if (!text || !*text)
        return {};
    const std::string name = UpperAscii(charset);
    // Characters that the charset cannot hold are dropped, because the converter has a replacement
    // only for UTF-8 and wide targets.
    return CIconvConverter::Run(kWideCharsetName, name.c_str(), WideBytes(text, std::wcslen(text)),
                                sizeof(wchar_t), Invalid::Discard);
}

utfstring CodePointToUtf8(char32_t codePoint)
{
    if (codePoint < 0x80)
        return utfstring(1, static_cast<char>(codePoint));
    // One wide character holds the whole code point, so a count of 1 is enough: U+F780 comes out
    // as the bytes EF 9E 80.
    const wchar_t wide[2] = {static_cast<wchar_t>(codePoint), 0};
    return OsToUtf8(wide, 1);
}

utfstring CodePageToUtf8(int code, std::string_view text)
{
    utfstring out;
    switch (code)
    {
    case kEncodingUtf8:
        // Copied as it is; the common SanitizeUtf8 at the end deals with invalid sequences.
        out.assign(text);
        break;
    case kEncodingReplacement:
        // The replacement encoding decodes any text to one U+FFFD.
        if (!text.empty())
            out = "\xEF\xBF\xBD";
        break;
    case kEncodingUserDefined:
        out = DecodeUserDefined(text);
        break;
    case kEncodingWindows1252:
        out = DecodeWindows1252(text);
        break;
    default:
        // The unit size matters after an error: skipping a single byte in UTF-16 would misalign
        // all the text that follows.
        out =
            CIconvConverter::Run(CodePageToIconvName(code), "UTF-8", text, UnitSize(code), Invalid::Replace);
        break;
    }
    SanitizeUtf8(out);
    return out;
}

utfstring CodePageToUtf8(int code, const char* text)
{
    return CodePageToUtf8(code, std::string_view(text ? text : ""));
}

utfstring ConvertToUtf8(std::string_view text, const char* label)
{
    // Also locates the byte tested further down. In "caf\xE9 au" it is byte 3 and a space follows,
    // so a UTF-8 label gives way to windows-1252; in "caf\xC3\xA9" byte 4 is 0xA9 and UTF-8
    // stands. Only the first non-ASCII byte is tested this way.
    const size_t ascii = AsciiLength(text);
    int code = kEncodingNone;
    if (ascii == text.size())
    {
        // Pure ASCII is the same text in every ASCII-compatible encoding.
        code = LookupEncodingLabel(label, nullptr);
        // An encoding that fails this test goes on to CodePageToUtf8 and is really decoded,
        // although every byte is below 0x80.
        if (IsAsciiCompatible(code))
        {
            utfstring copy(text);
            SanitizeUtf8(copy);
            return copy;
        }
    }
    else
    {
        // A string_view need not end in a zero, and the lookup is handed a plain pointer without a
        // length.
        const std::string terminated(text);
        code = LookupEncodingLabel(label, terminated.c_str());
        // Departure: a lead byte followed by ASCII cannot be UTF-8, whatever
        // the label says, so such text decodes as windows-1252.
        if (code == kEncodingUtf8 &&
            (ascii + 1 >= text.size() || static_cast<unsigned char>(text[ascii + 1]) < 0x80))
            code = kEncodingWindows1252;
    }
    return CodePageToUtf8(code, text);
}

utfstring ConvertToUtf8(const char* text, const char* label)
{
    return ConvertToUtf8(std::string_view(text ? text : ""), label);
}

namespace
{

template <class String>
size_t ReplaceEvery(String& text, std::basic_string_view<typename String::value_type> what,
                    std::basic_string_view<typename String::value_type> with)
{
    // An empty pattern is found at every position, so the loop below would not end.
    if (what.empty())
        return 0;
    size_t count = 0;
    size_t pos = 0;
    while ((pos = text.find(what, pos)) != String::npos)
    {
        text.replace(pos, what.size(), with);
        // Continues after the inserted text, so a replacement that contains the pattern is not
        // replaced again: "a" to "aa" turns "aba" into "aabaa" and returns 2.
        pos += with.size();
        ++count;
    }
    return count;
}

} // namespace

size_t ReplaceAll(OsString& text, const wchar_t* what, const wchar_t* replacement)
{
    // A null pattern counts as empty and changes nothing; a null replacement deletes the matches.
    return ReplaceEvery(text, std::wstring_view(what ? what : L""),
                        std::wstring_view(replacement ? replacement : L""));
}

size_t ReplaceAll(std::string& text, const char* what, const char* replacement)
{
    return ReplaceEvery(text, std::string_view(what ? what : ""),
                        std::string_view(replacement ? replacement : ""));
}

std::string MakeString(const char* text)
{
    return text ? std::string(text) : std::string();
}

OsString MakeOsString(const wchar_t* text)
{
    return text ? OsString(text) : OsString();
}

OsString CopyOsString(const OsString& text)
{
    return text;
}

namespace
{
// Stands in for the companion HTML5 library's instance tracker.
std::atomic<int> g_libraryInstances{0};
} // namespace

void IncrementLibraryInstances()
{
    // The counter is atomic, so calls from several threads are all counted. Each increment needs
    // one matching decrement, as nothing here stops the count at 0.
    g_libraryInstances.fetch_add(1);
}

void DecrementLibraryInstances()
{
    g_libraryInstances.fetch_sub(1);
}

int GetLibraryInstanceCount()
{
    // A snapshot: other threads may change the count before the caller uses it.
    return g_libraryInstances.load();
}
