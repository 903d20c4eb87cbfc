#include "Checking/CopyAnnotations.h"

#include "Checking/PageCheckWatch.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/ParseLinkRule.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"
#include "Settings/StatsRule.h"

#include <array>
#include <atomic>
#include <cwctype>
#include <optional>
#include <string>

namespace
{

std::atomic<uint8_t> s_scoped{kAllCopyAnnotations};

struct CAnnotationName
{
    uint8_t annotation;
    std::wstring_view name;
};

// The text classes' name is also the start of the attribute texts' classes
// (qvx-text-classification-alt, -title, -acc-name, ...).
constexpr std::array<CAnnotationName, 9> kNames = {{
    {kPositions, L"qvx-line"},
    {kPositions, L"qvx-col"},
    {kEndTagPositions, L"qvx-endtag-line"},
    {kEndTagPositions, L"qvx-endtag-col"},
    {kTextTypes, L"qvx-text-type"},
    {kLongestRuns, L"qvx-longest-paragraph"},
    {kLongestRuns, L"qvx-longest-sentence"},
    {kLongestRuns, L"qvx-longest-word"},
    {kTextClasses, L"qvx-text-classification"},
}};

// The steps that select attributes whatever their names.
constexpr std::array<std::wstring_view, 4> kAttributeWildcards = {
    L"@*",
    L"@node()",
    L"attribute::*",
    L"attribute::node()",
};

// The annotations with a name that starts with the prefix.
uint8_t AnnotationsWithPrefix(std::wstring_view prefix)
{
    uint8_t read = 0;
    for (const auto& [annotation, name] : kNames)
        if (name.starts_with(prefix) || (annotation == kTextClasses && prefix.starts_with(name)))
            read |= annotation;
    return read;
}

// The name prefix that the predicate right after an attribute wildcard picks
// its attributes by ([starts-with(name(), 'aria-')], or local-name(), in
// either quotes); none when there is no such predicate, or it tests more.
std::optional<std::wstring_view> PickedPrefix(std::wstring_view rest)
{
    for (const std::wstring_view opening : {L"[starts-with(name(),", L"[starts-with(local-name(),"})
    {
        if (!rest.starts_with(opening))
            continue;
        rest.remove_prefix(opening.size());
        if (rest.empty() || (rest.front() != L'\'' && rest.front() != L'"'))
            return std::nullopt;
        const size_t close = rest.find(rest.front(), 1);
        if (close == std::wstring_view::npos || rest.substr(close + 1, 2) != L")]")
            return std::nullopt;
        return rest.substr(1, close - 1);
    }
    return std::nullopt;
}

} // namespace

uint8_t ReadCopyAnnotations(std::wstring_view expression)
{
    // Without white space, which XPath allows between any two tokens. A
    // string literal loses its spaces too, which can only make a prefix
    // pick more names: the names hold no spaces.
    std::wstring text;
    text.reserve(expression.size());
    for (const wchar_t character : expression)
        if (!std::iswspace(character))
            text += character;
    // A variable may hold any node.
    if (text.find(L'$') != std::wstring::npos)
        return kAllCopyAnnotations;
    uint8_t read = 0;
    for (const auto& [annotation, name] : kNames)
        if (text.find(name) != std::wstring::npos)
            read |= annotation;
    const std::wstring_view view(text);
    for (const std::wstring_view wildcard : kAttributeWildcards)
    {
        for (size_t at = view.find(wildcard); at != std::wstring_view::npos; at = view.find(wildcard, at + 1))
        {
            const std::optional<std::wstring_view> prefix = PickedPrefix(view.substr(at + wildcard.size()));
            if (!prefix)
                return kAllCopyAnnotations;
            read |= AnnotationsWithPrefix(*prefix);
        }
    }
    return read;
}

uint8_t GetRuleSetCopyAnnotations(const CRuleSet& ruleSet)
{
    uint8_t read = 0;
    for (const auto& [id, rule] : ruleSet.GetRules())
    {
        if (!rule)
            continue;
        read |= ReadCopyAnnotations(rule->m_predicate);
        for (const CRuleMessage& message : rule->m_messages)
            read |= ReadCopyAnnotations(message.m_test);
    }
    for (const std::unique_ptr<CStatsRule>& rule : ruleSet.GetStatsRules())
        read |= ReadCopyAnnotations(rule->m_nodePath) | ReadCopyAnnotations(rule->m_valueExpr);
    for (const std::unique_ptr<CParseLinkRule>& rule : ruleSet.GetParseLinks())
    {
        read |= ReadCopyAnnotations(Utf8ToOs(rule->m_nodePath)) |
                ReadCopyAnnotations(Utf8ToOs(rule->m_valueExpr));
        for (const auto& [name, context] : rule->m_contexts)
            read |= ReadCopyAnnotations(Utf8ToOs(context));
    }
    return read;
}

uint8_t GetCopyAnnotationsToWrite()
{
    return CPageCheckWatch::IsWatching() ? kAllCopyAnnotations : s_scoped.load();
}

CCopyAnnotationScope::CCopyAnnotationScope(uint8_t annotations) : m_before(s_scoped.exchange(annotations)) {}

CCopyAnnotationScope::~CCopyAnnotationScope()
{
    s_scoped.store(m_before);
}
