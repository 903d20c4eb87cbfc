#pragma once
// Which parts of a page's link records (qvx-linksin and qvx-linksout) the
// copy's readers may read. A page check takes the facts of, and writes, only
// the parts something reads: the rules that read them (which run once the
// records are in the copy), the statistics rules and a page-check watch.
#include <cstdint>
#include <string_view>

class CRule;

inline constexpr uint8_t kLinksInRecords = 1;
inline constexpr uint8_t kLinksOutRecords = 2;
inline constexpr uint8_t kAllLinkRecords = kLinksInRecords | kLinksOutRecords;

// The parts an XPath expression names: qvx-linksin, qvx-linksout, and
// qvx-link under the one named before it, or both when none is.
uint8_t NamedLinkRecordParts(std::wstring_view expression);

// The parts a page predicate reads: those its filter names (qvx-link both)
// and those its predicate and message tests name. Worked out once a rule.
uint8_t GetRuleLinkRecordParts(CRule& rule);

// Whether an expression, evaluated at any node of the copy, may read what a
// part of the records adds without naming it: a wildcard, an axis, the self
// or parent step, an attribute step from any element, a function of the
// text or of names, or a variable. It cannot when it only steps through the
// elements it names and their attributes.
bool MayReachUnnamedElements(std::wstring_view expression);

// The parts the statistics rules may read: every part when one of their
// expressions may reach elements it does not name, else the parts they
// name.
uint8_t GetStatsRulesLinkRecordParts();
