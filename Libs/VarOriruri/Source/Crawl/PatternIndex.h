#pragma once
// A list of block and allow patterns prepared for matching many links: the
// longest-match rule of IsBlockedByLongestMatch over the same patterns, with
// the same answer, but a link is matched only against the patterns that
// can match it. Most patterns are a star and an ending ("*.zip"): they are
// kept by their last character, which the link's address must end with.
// It refers to the patterns' addresses: it is built again when the list
// changes.
#include "Foundation/OwningVector.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

class CLink;

class CPatternIndex
{
public:
    explicit CPatternIndex(const COwningVector<CLink>& patterns);

    // IsBlockedByLongestMatch(patterns, link) of the patterns it was built of.
    bool IsBlocked(const CLink& link) const;
    // How many patterns it was built of.
    size_t GetSourceCount() const { return m_sourceCount; }

private:
    struct CEntry
    {
        // The text matched and whether it is matched against the link's
        // raw address (a pattern with a '#', for a link with a fragment)
        // or its address.
        std::string_view text;
        bool raw = false;
        // Matched against the address only when the link's raw address
        // has no '#' (the pattern has one).
        bool addressOnlyWithoutFragment = false;
        bool allow = false;
        size_t length = 0;
    };
    void Weigh(const CEntry& entry, std::string_view address, std::string_view raw, bool hasFragment,
               size_t& allow, size_t& block) const;

    size_t m_sourceCount = 0;
    // Patterns "*ending" (one star, in front) by the ending's last byte.
    std::array<std::vector<CEntry>, 256> m_byLastByte;
    // Every other pattern.
    std::vector<CEntry> m_others;
};
