/*
 * Cuts user names and passwords out of addresses embedded in a text. RedactUserInfo goes from one
 * "//" to the next, lets StartsAuthority and UserInfoEnd judge each, and copies what lies between
 * the removed pieces. HasUserInfo runs the same pass, so the two can't disagree, while
 * AuthorityWithUserInfo looks at the first "//" alone. No state is kept between calls.
 */
#include "Foundation/RedactUserInfo.h"

namespace
{

// The bytes before a "//" that make it start an authority, and the bytes
// that end an authority.
constexpr std::string_view kBeforeAuthority = ": \t\r\n\"'=(";
constexpr std::string_view kAfterAuthority = "/?# \t\r\n\"'>\\";

bool StartsAuthority(std::string_view text, size_t slashes)
{
    // The test for 0 must come first: it keeps slashes - 1 from wrapping around.
    return slashes == 0 || kBeforeAuthority.find(text[slashes - 1]) != std::string_view::npos;
}

bool EndsAuthority(char c)
{
    return kAfterAuthority.find(c) != std::string_view::npos;
}

// The end of the user information ("@" included) of the authority that
// begins at `start`, or `start` when it has none.
size_t UserInfoEnd(std::string_view text, size_t start)
{
    size_t end = start;
    while (end < text.size() && !EndsAuthority(text[end]))
        ++end;
    // The last "@" counts, so "u:p@ss@host" loses all of "u:p@ss@", not just "u:p@".
    const size_t at = text.substr(start, end - start).rfind('@');
    return at == std::string_view::npos ? start : start + at + 1;
}

} // namespace

utfstring RedactUserInfo(std::string_view text)
{
    utfstring out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t slashes = text.find("//"); slashes != std::string_view::npos;
         slashes = text.find("//", slashes + 2))
    {
        if (!StartsAuthority(text, slashes))
            continue;
        const size_t start = slashes + 2;
        const size_t end = UserInfoEnd(text, start);
        if (end == start)
            continue;
        out.append(text.substr(copied, start - copied));
        copied = end;
        slashes = end - 2;
    }
    out.append(text.substr(copied));
    return out;
}

bool HasUserInfo(std::string_view text)
{
    // Redaction only removes bytes, so a changed length means that something was cut.
    return RedactUserInfo(text).size() != text.size();
}

utfstring AuthorityWithUserInfo(std::string_view address)
{
    const size_t slashes = address.find("//");
    if (slashes == std::string_view::npos || !StartsAuthority(address, slashes))
        return {};
    const size_t start = slashes + 2;
    if (UserInfoEnd(address, start) == start)
        return {};
    size_t end = start;
    while (end < address.size() && !EndsAuthority(address[end]))
        ++end;
    return utfstring(address.substr(start, end - start));
}
