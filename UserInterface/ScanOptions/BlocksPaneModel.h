#pragma once
// The Blocks pane: the address patterns a crawl must not fetch ("Blocked
// URL List"), one token each.
#include "Platform/StringTypes.h"

#include <string>
#include <vector>

class CPrefs;

struct BlocksPaneModel
{
    // The longest pattern taken.
    static constexpr size_t kLongestPattern = 2048;

    std::vector<utfstring> blockedLinks;

    void Load(const CPrefs& prefs);
    void Save(CPrefs& prefs) const;
    // Why the first pattern cannot be taken, or empty when all can.
    std::string Validate() const;
    // Why this pattern cannot be taken, or empty.
    static std::string CheckPattern(const utfstring& pattern);

    bool operator==(const BlocksPaneModel&) const = default;
};
