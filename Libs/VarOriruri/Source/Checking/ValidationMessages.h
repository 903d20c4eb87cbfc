#pragma once
// What a markup validation message does: which rule it is recorded under,
// which messages are dropped, and which ones stop the recording of a run.
// The rule set's "W3cHtml" rules are the contract: "W3cHtml" followed by a
// named rule or by OpenSP's message number and the key of the message's
// quoted parts ("W3cHtml108-FOO"), derived when missing from the base rule
// ("W3cHtml108-BaseRule") or the fallback "W3cHtmlError".
#include "Checking/OpenSpMessage.h"
#include "Platform/StringTypes.h"

#include <memory>
#include <string>

class CRule;
class CRuleSet;

// OpenSP's ErrorEvent types, in its order.
enum class OpenSpMessageType
{
    Info,
    Warning,
    Quantity,
    Idref,
    Capacity,
    OtherError,
};

// The page and run facts a message is judged by.
struct CValidationMessageFacts
{
    OpenSpMessageType m_type = OpenSpMessageType::OtherError;
    // The page's status is 200-399 or 1000-1004.
    bool m_statusSuccessful = true;
    bool m_xmlDocument = false;
    // The page carries an XML declaration (page flag 0x20).
    bool m_xmlDeclaration = false;
    // The setting ParseHtml5.
    bool m_parseHtml5 = true;
    bool m_inScript = false;
};

struct CValidationMessageAction
{
    // Mode 2 on the HTML validator and on the page validator: nothing later
    // in the run is recorded.
    bool m_stopRecording = false;
    // Mode 4 on the HTML validator: the page has no document type
    // declaration.
    bool m_noDocType = false;
    // A named rule ("BadDocType", "DocTypeHtml5") that gets an issue at the
    // event's position, without message text; empty for none.
    std::string m_namedIssue;
    // The current element of the copy gets qvx-end-tag-omitted="1".
    bool m_endTagOmitted = false;
    // The script element has ended.
    bool m_leaveScript = false;
    // The message becomes an issue of the rule that GetMessageRule gives.
    bool m_record = false;
    std::string m_ruleName;
    bool m_named = false;
    // The message text and number as UTF-8.
    utfstring m_text;
};

// The steps that follow the parse of a message: the page status filter, the
// other-error table, omitted end tags, the rule name, script ends, the XML
// exceptions and the severity.
CValidationMessageAction DecideValidationMessage(const COpenSpMessage& message,
                                                 const CValidationMessageFacts& facts);

// The digits outside and the letters and digits inside double-quoted parts
// of the text, each quoted part led by the separator; other bytes inside a
// quoted part as two lower-case hexadecimal digits, bytes above 127 left out.
std::string QuotedPartsKey(const utfstring& text, char separator);

// The description of a derived rule: the first character that is not a
// space upper-cased, a full stop at the end, double quotes as backquotes.
utfstring MakeMessageRuleText(const utfstring& text);

// The rule for a message: found by its id, else derived from the base rule
// or "W3cHtmlError" and filed in the rule set (under the web's lock, as the
// workers that parse pages ahead look rules up under it); null when neither
// exists.
CRule* GetMessageRule(CRuleSet& rules, const std::string& ruleName, const utfstring& text, bool named);
// The same without filing: a rule the set lacks is made into "made".
CRule* FindOrMakeMessageRule(const CRuleSet& rules, const std::string& ruleName, const utfstring& text,
                             bool named, std::unique_ptr<CRule>& made);
