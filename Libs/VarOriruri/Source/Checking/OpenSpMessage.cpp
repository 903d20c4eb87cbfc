/*
 * Takes an OpenSP message apart and turns OpenSP's characters into wide text. ParseOpenSpMessage
 * tries the colons of the first line from left to right as the start of ":X:" and hands what
 * stands before each to ReadPrefix, which reads number, column and line from the right, since a
 * file name may hold colons too. The first candidate that fits as a whole becomes the result; when
 * none does, the result keeps its defaults.
 */
#include "Checking/OpenSpMessage.h"

#include "FrontEnds/HtmlReferences.h"

#include <cwctype>

namespace
{

bool IsDigits(const OsString& text, size_t begin, size_t end)
{
    // An empty range is no number, so a prefix such as "64." is refused.
    if (begin >= end)
        return false;
    for (size_t i = begin; i < end; ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

int32_t ToNumber(const OsString& text, size_t begin, size_t end)
{
    // The loop stops once the value passes INT32_MAX, so 64 bits cannot overflow however many
    // digits come: 2147483648 gives 2147483647.
    int64_t value = 0;
    for (size_t i = begin; i < end && value <= INT32_MAX; ++i)
        value = value * 10 + (text[i] - L'0');
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

bool IsSeverity(wchar_t c)
{
    return c == L'E' || c == L'W' || c == L'I' || c == L'Q' || c == L'X';
}

// The prefix before ":<severity>: " ends in "module.number", optionally
// after "file:line:column". True when it has that shape; fills the number
// and the position.
bool ReadPrefix(const OsString& line, size_t end, COpenSpMessage& out)
{
    const size_t colon = line.rfind(L':', end == 0 ? 0 : end - 1);
    const size_t numberStart = (colon == OsString::npos || colon >= end) ? 0 : colon + 1;
    const size_t dot = line.find(L'.', numberStart);
    if (dot == OsString::npos || dot >= end || !IsDigits(line, numberStart, dot) ||
        !IsDigits(line, dot + 1, end))
        return false;
    out.m_number = line.substr(dot + 1, end - dot - 1);
    if (numberStart == 0)
        return true;
    // "file:line:column:" before the number, the file name may hold colons.
    const size_t columnEnd = numberStart - 1;
    const size_t columnColon = columnEnd == 0 ? OsString::npos : line.rfind(L':', columnEnd - 1);
    if (columnColon == OsString::npos || !IsDigits(line, columnColon + 1, columnEnd) || columnColon == 0)
        return false;
    const size_t lineColon = line.rfind(L':', columnColon - 1);
    if (lineColon == OsString::npos || !IsDigits(line, lineColon + 1, columnColon))
        return false;
    out.m_line = ToNumber(line, lineColon + 1, columnColon);
    out.m_column = ToNumber(line, columnColon + 1, columnEnd);
    return true;
}

bool IsTrimmed(wchar_t c)
{
    return c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r' || c == L' ';
}

} // namespace

COpenSpMessage ParseOpenSpMessage(const OsString& message)
{
    const OsString line = message.substr(0, message.find(L'\n'));
    COpenSpMessage out;
    // The first ":X: " whose prefix has the message's shape ends the prefix.
    for (size_t at = line.find(L':'); at != OsString::npos; at = line.find(L':', at + 1))
    {
        if (at + 2 >= line.size() || !IsSeverity(line[at + 1]) || line[at + 2] != L':' ||
            (at + 3 < line.size() && line[at + 3] != L' '))
            continue;
        // A fresh one for each colon: ReadPrefix may set the number and then fail on the position,
        // and that number must not reach the result.
        COpenSpMessage candidate;
        if (!ReadPrefix(line, at, candidate))
            continue;
        candidate.m_severity = OsString(1, line[at + 1]);
        // The message may end right after the severity's colon; at + 4 is then past the end, where
        // substr would throw.
        OsString text = line.substr(std::min(line.size(), at + 4));
        for (wchar_t& c : text)
            if (c > 127 || (!std::iswprint(static_cast<wint_t>(c)) && !std::iswspace(static_cast<wint_t>(c))))
                c = L'?';
        size_t first = 0;
        size_t last = text.size();
        while (first < last && IsTrimmed(text[first]))
            ++first;
        while (last > first && IsTrimmed(text[last - 1]))
            --last;
        candidate.m_text = text.substr(first, last - first);
        out = std::move(candidate);
        break;
    }
    return out;
}

OsString CharStringToOs(const uint32_t* characters, size_t length)
{
    OsString out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        out.push_back(static_cast<wchar_t>(Windows1252ForC1(static_cast<char32_t>(characters[i]))));
    return out;
}
