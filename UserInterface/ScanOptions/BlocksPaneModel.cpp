/*
 * Loads, stores and checks the blocked address patterns. Save does not call Validate, so a caller
 * that wants bad patterns refused has to ask first.
 */
#include "ScanOptions/BlocksPaneModel.h"

#include "ScanOptions/TokenList.h"
#include "Settings/Prefs.h"

void BlocksPaneModel::Load(const CPrefs& prefs)
{
    blockedLinks = TokenList::FromList(prefs.m_blockedURLs);
}

void BlocksPaneModel::Save(CPrefs& prefs) const
{
    TokenList::Store(blockedLinks, prefs, &CPrefs::m_blockedURLs, &CPrefs::AddBlockedUrl);
}

std::string BlocksPaneModel::Validate() const
{
    return TokenList::FirstProblem(blockedLinks, &CheckPattern);
}

std::string BlocksPaneModel::CheckPattern(const utfstring& pattern)
{
    const std::string shown = TokenList::Quoted(pattern);
    if (pattern.size() > kLongestPattern)
        return "The blocked pattern " + shown + " is longer than " + std::to_string(kLongestPattern) +
               " characters.";
    // The cast matters where char is signed: bytes of UTF-8 text above 0x7f would be negative and
    // count as control characters.
    for (const char c : pattern)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "The blocked pattern " + shown + " holds a control character.";
    // An empty pattern also ends here, since it has no character other than '*'.
    if (pattern.find_first_not_of('*') == utfstring::npos)
        return "The blocked pattern " + shown +
               " matches every address, the start page too: give part of an address, such as */private/*.";
    return {};
}
