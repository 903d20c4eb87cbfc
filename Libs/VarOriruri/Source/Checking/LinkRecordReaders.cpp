/*
 * Works out, as a bit mask, which link records the rules and the statistics expressions may read.
 * Expressions are searched as plain text rather than parsed as XPath, so a name inside a string
 * literal counts too. A rule's mask joins its filter keys, predicate and message tests and is
 * stored in the rule, while the statistics mask is worked out again on each call.
 */
#include "Checking/LinkRecordReaders.h"

#include "Settings/FilterKey.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "Settings/StatsRule.h"

#include <algorithm>
#include <array>
#include <cwctype>

namespace
{

// Lies outside the real masks, 0 to 3, so that a stored 0 can mean that the rule reads no records.
constexpr uint8_t kPartsUnknown = 0xFF;

bool IsNameCharacter(wchar_t character)
{
    return std::iswalnum(character) || character == L'-' || character == L'_' || character == L'.';
}

// The parts the filter's element keys name.
uint8_t FilterLinkRecordParts(const RuleFilterKeys& keys)
{
    static const uint32_t kLinksIn = MakeFilterKey("qvx-linksin", kFilterKeyElementName);
    static const uint32_t kLinksOut = MakeFilterKey("qvx-linksout", kFilterKeyElementName);
    static const uint32_t kLink = MakeFilterKey("qvx-link", kFilterKeyElementName);
    uint8_t parts = 0;
    for (const uint32_t key : keys)
    {
        // A zero key ends the list; keys after it are not read.
        if (key == 0)
            break;
        if (key == kLinksIn)
            parts |= kLinksInRecords;
        else if (key == kLinksOut)
            parts |= kLinksOutRecords;
        else if (key == kLink)
            parts |= kAllLinkRecords;
    }
    return parts;
}

} // namespace

uint8_t NamedLinkRecordParts(std::wstring_view expression)
{
    static constexpr std::wstring_view kLink = L"qvx-link";
    uint8_t parts = 0;
    for (size_t at = expression.find(kLink); at != std::wstring_view::npos;
         at = expression.find(kLink, at + 1))
    {
        // Part of a longer name (qvx-link-type) or not a name of its own.
        if (at > 0 && IsNameCharacter(expression[at - 1]))
            continue;
        std::wstring_view rest = expression.substr(at + kLink.size());
        size_t nameEnd = 0;
        while (nameEnd < rest.size() && IsNameCharacter(rest[nameEnd]))
            ++nameEnd;
        const std::wstring_view suffix = rest.substr(0, nameEnd);
        if (suffix == L"sin")
            parts |= kLinksInRecords;
        else if (suffix == L"sout")
            parts |= kLinksOutRecords;
        else if (suffix.empty())
        {
            // In "qvx-linksin/qvx-link" the first hit has the suffix "sin" and the second, at 12,
            // follows "qvx-linksin/", so the result is 1. "//qvx-link" has no such parent before
            // it and gives 3.
            const std::wstring_view before = expression.substr(0, at);
            if (before.ends_with(L"qvx-linksin/"))
                parts |= kLinksInRecords;
            else if (before.ends_with(L"qvx-linksout/"))
                parts |= kLinksOutRecords;
            else
                parts |= kAllLinkRecords;
        }
    }
    return parts;
}

uint8_t GetRuleLinkRecordParts(CRule& rule)
{
    if (rule.m_linkRecordParts != kPartsUnknown)
        return rule.m_linkRecordParts;
    uint8_t parts = FilterLinkRecordParts(rule.m_filterKeys) | NamedLinkRecordParts(rule.m_predicate);
    // Reaching alone does not widen the mask: "//p[contains(@class, 'a')]" names no record and
    // stays 0, while the same test on qvx-linksin goes from 1 to 3.
    bool reaching = MayReachUnnamedElements(rule.m_predicate);
    for (const CRuleMessage& message : rule.m_messages)
    {
        parts |= NamedLinkRecordParts(message.m_test);
        reaching = reaching || MayReachUnnamedElements(message.m_test);
    }
    // A rule that reads the records and may reach elements it does not name
    // may read both parts.
    rule.m_linkRecordParts = parts != 0 && reaching ? kAllLinkRecords : parts;
    return rule.m_linkRecordParts;
}

bool MayReachUnnamedElements(std::wstring_view expression)
{
    // Matched anywhere in the text, so "." also catches ".." and the number 1.5. "a/@href" counts
    // as reaching through "/@", but "a[@href]" does not.
    static constexpr std::array<std::wstring_view, 19> kReaching = {
        L"*",           L".",      L"::",          L"/@",        L"$",      L"node(",     L"text(",
        L"comment(",    L"string", L"normalize",   L"translate", L"concat", L"substring", L"contains",
        L"starts-with", L"name(",  L"local-name(", L"lang(",     L"id(",
    };
    return std::any_of(kReaching.begin(), kReaching.end(),
                       [expression](std::wstring_view text)
                       { return expression.find(text) != std::wstring_view::npos; });
}

uint8_t GetStatsRulesLinkRecordParts()
{
    uint8_t parts = 0;
    for (const std::unique_ptr<CStatsRule>& rule : g_theRuleSet.GetStatsRules())
    {
        for (const std::wstring_view expression :
             {std::wstring_view(rule->m_nodePath), std::wstring_view(rule->m_valueExpr)})
        {
            if (MayReachUnnamedElements(expression))
                return kAllLinkRecords;
            parts |= NamedLinkRecordParts(expression);
        }
    }
    return parts;
}
