#pragma once
// The address filters of a crawl: block and allow patterns ('*' stands for
// any run of characters, everything else for itself, compared byte for
// byte), the longest-match rule that weighs them, and the built-in lists.
#include "Foundation/OwningVector.h"
#include "Platform/StringTypes.h"

#include <memory>
#include <string_view>
#include <vector>

class CLink;

// A new pattern link (no source page) of the type (block or allow) whose
// address and raw address are the text unchanged.
std::unique_ptr<CLink> MakePatternLink(std::string_view text, int type);

// Whether the text matches the pattern ('*' any run of bytes, anything else
// itself).
bool MatchPatternText(std::string_view subject, std::string_view pattern);

// The longest-match rule: among the patterns that match the link, the
// longest allow pattern against the longest other one; blocked only when
// the block length is greater (a tie, or no match, does not block).
bool IsBlockedByLongestMatch(const COwningVector<CLink>& patterns, const CLink& link);

// A pattern's length: its alias address's when it has one, else its
// address's (stars included).
size_t GetPatternLength(const CLink& pattern);

// The built-in block and do-not-download patterns, in order.
const std::vector<const char*>& BuiltInBlockPatterns();
const std::vector<const char*>& BuiltInDoNotDownloadPatterns();
