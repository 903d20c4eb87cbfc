/*
 * Turns one OpenSP message into a decision and, where the message is to be recorded, into a rule.
 * DecideValidationMessage works only from the message and the facts it is given and returns at the
 * first case that drops the message; flags set before such a return still count. The rule name and
 * the named flag of its result are what GetMessageRule takes to find a rule or clone one from a
 * base rule. Messages that yield the same id share one rule, and the text of the first one becomes
 * its description.
 */
#include "Checking/ValidationMessages.h"

#include "Crawl/Web.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"

#include <cstdio>
#include <memory>

namespace
{

bool Contains(const utfstring& text, const char* part)
{
    return text.find(part) != utfstring::npos;
}

bool IsAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

CValidationMessageAction DecideValidationMessage(const COpenSpMessage& message,
                                                 const CValidationMessageFacts& facts)
{
    // Starts as "do nothing": m_record stays false until the last lines, so each early return
    // below drops the message as an issue of its own.
    CValidationMessageAction action;
    // Info and warnings count only on pages that were delivered.
    if (!facts.m_statusSuccessful &&
        (facts.m_type == OpenSpMessageType::Info || facts.m_type == OpenSpMessageType::Warning))
        return action;
    action.m_text = OsToUtf8(message.m_text);
    const utfstring& text = action.m_text;
    if (facts.m_type == OpenSpMessageType::OtherError)
    {
        // Cases that only set m_stopRecording fall through, so the message that stops the run can
        // still be recorded itself.
        if (Contains(text, "DTD did not contain element declaration"))
        {
            action.m_stopRecording = true;
            action.m_namedIssue = "BadDocType";
        }
        else if (Contains(text, "URL not supported by this version"))
            return action;
        else if (Contains(text, "cannot continue") || Contains(text, "No such file or directory") ||
                 Contains(text, "missing marked section end") ||
                 Contains(text, "end not allowed in processing instruction"))
            action.m_stopRecording = true;
        else if (Contains(text, "no internal or external document type declaration"))
        {
            // The message is replaced by the named issue, or by nothing when HTML5 parsing is on;
            // m_noDocType is set either way.
            if (!facts.m_parseHtml5)
                action.m_namedIssue = "DocTypeHtml5";
            action.m_noDocType = true;
            return action;
        }
    }
    // Set ahead of the XML and severity drops, so the element is marked even if the message is not
    // recorded.
    action.m_endTagOmitted = Contains(text, "end tag for") && Contains(text, "omitted");
    const utfstring number = OsToUtf8(message.m_number);
    if (number == "25" || number == "325" || number == "338")
    {
        // A named rule gets no key of quoted parts, so one rule serves all three numbers whatever
        // entity the text quotes.
        action.m_ruleName = "ValEntity";
        action.m_named = true;
    }
    else if (number == "183")
    {
        action.m_ruleName = "RefNonExistentId";
        action.m_named = true;
    }
    else
        action.m_ruleName = number;
    if (facts.m_inScript && Contains(text, "end tag for element \"script\" which is not open"))
        action.m_leaveScript = true;
    if (facts.m_xmlDocument)
    {
        if (number == "108" && Contains(text, "xmlns:"))
            return action;
        if (number == "344" && facts.m_xmlDeclaration)
            return action;
    }
    // Only a severity that begins with "I" drops the message; an empty severity is recorded.
    if (!message.m_severity.empty() && message.m_severity[0] == L'I')
        return action;
    action.m_record = true;
    return action;
}

std::string QuotedPartsKey(const utfstring& text, char separator)
{
    // With separator '-', the text "a-b" 12, quotes included, gives -a2db12: the opening quote
    // adds the separator, the inner hyphen becomes 2d, and the digits after the closing quote are
    // kept.
    std::string key;
    bool quoted = false;
    for (const char byte : text)
    {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c == '"')
        {
            if (!quoted)
                key += separator;
            quoted = !quoted;
        }
        else if (c >= 128)
            continue;
        else if (quoted)
        {
            if (IsAsciiAlnum(c))
                key += byte;
            else
            {
                // Two digits and the terminator fit, because bytes from 128 up were skipped above.
                char hex[3];
                std::snprintf(hex, sizeof hex, "%2.2x", c);
                key += hex;
            }
        }
        else if (c >= '0' && c <= '9')
            key += byte;
    }
    return key;
}

utfstring MakeMessageRuleText(const utfstring& text)
{
    utfstring out = text;
    const size_t first = out.find_first_not_of(' ');
    if (first != utfstring::npos && out[first] >= 'a' && out[first] <= 'z')
        out[first] = static_cast<char>(out[first] - 'a' + 'A');
    if (!out.empty() && out.back() != '.')
        out += '.';
    for (char& c : out)
        if (c == '"')
            c = '`';
    return out;
}

CRule* FindOrMakeMessageRule(const CRuleSet& rules, const std::string& ruleName, const utfstring& text,
                             bool named, std::unique_ptr<CRule>& made)
{
    utfstring id = "W3cHtml";
    if (ruleName.empty())
    {
        for (const char c : text)
            if (IsAsciiAlnum(static_cast<unsigned char>(c)))
                id += c;
    }
    else
        id += ruleName;
    // Taken before the key is added, so messages of one number share a base rule whatever they
    // quote.
    const utfstring baseId = id + "-BaseRule";
    if (!named)
        id += QuotedPartsKey(text, '-');
    // "made" stays empty here, which is how GetMessageRule tells a rule already filed from a new
    // one.
    if (CRule* found = rules.FindRule(id))
        return found;
    const CRule* base = rules.FindRule(baseId);
    if (!base)
        base = rules.FindRule("W3cHtmlError");
    if (!base)
        return nullptr;
    made = CRule::CloneAs(*base, id);
    made->m_description = MakeMessageRuleText(text);
    return made.get();
}

CRule* GetMessageRule(CRuleSet& rules, const std::string& ruleName, const utfstring& text, bool named)
{
    std::unique_ptr<CRule> made;
    CRule* rule = FindOrMakeMessageRule(rules, ruleName, text, named, made);
    if (!made)
        return rule;
    // Parses made ahead look rules up under the web's lock.
    CCriticalSectionLock hold(g_theWeb.GetLock());
    // Ownership passes to the rule set, so the caller gets the pointer AddRule returns and not the
    // local one.
    return rules.AddRule(std::move(made));
}
