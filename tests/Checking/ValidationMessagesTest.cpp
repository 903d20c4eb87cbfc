// What markup validation messages become: rule names, dropped messages,
// messages that stop the recording, derived rules and their keys.
#include "Checking/ValidationMessages.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"

#include <gtest/gtest.h>

namespace
{

// Checks the way from a markup validation message to the rule it is reported under.
// DecideValidationMessage takes a message and the facts about its page, and says whether to record
// it, under which rule name, and whether recording stops. GetMessageRule takes such a name with
// the message text and finds a rule in a CRuleSet or adds one. QuotedPartsKey and
// MakeMessageRuleText are tested separately, and their results have the same form as the ids and
// descriptions of the derived rules.
COpenSpMessage Message(const wchar_t* number, const wchar_t* severity, const wchar_t* text)
{
    COpenSpMessage message;
    // The position is the same in each message and no test here reads it, so the results rest on
    // the number, severity, text and facts.
    message.m_line = 3;
    message.m_column = 7;
    message.m_number = number;
    message.m_severity = severity;
    message.m_text = text;
    return message;
}

TEST(ValidationMessages, ChoosesTheRuleNameAndWhatHappens)
{
    using Type = OpenSpMessageType;
    struct Case
    {
        const char* name;
        COpenSpMessage message;
        CValidationMessageFacts facts;
        // Recording and stopping are independent: the bad doctype row is recorded and stops, the
        // unsupported URL row is dropped and does not stop.
        bool record;
        // Usually the message number. Numbers 25, 325 and 338 share the name ValEntity, 183
        // becomes RefNonExistentId, and a message without a number has an empty name.
        std::string ruleName;
        // True where a name replaces the number. GetMessageRule takes the same flag as its last
        // argument and then leaves the key out of the rule id.
        bool named;
        bool stop;
        bool noDocType;
        std::string namedIssue;
        bool endTagOmitted;
    };
    // The default facts serve the ordinary rows; each variant below changes only what its own rows
    // turn on.
    CValidationMessageFacts plain;
    CValidationMessageFacts failedPage;
    failedPage.m_statusSuccessful = false;
    // Copied from failedPage so that only the type differs: on a failed page the warning is
    // dropped while the error is still recorded.
    CValidationMessageFacts warningOnFailedPage = failedPage;
    warningOnFailedPage.m_type = Type::Warning;
    CValidationMessageFacts xml;
    xml.m_xmlDocument = true;
    // Differs from xml in the declaration alone, which decides message 344: dropped with a
    // declaration, recorded without one.
    CValidationMessageFacts xmlDeclared = xml;
    xmlDeclared.m_xmlDeclaration = true;
    // Message 188 is dropped and sets noDocType under both settings; with HTML5 parsing off it
    // also names the issue DocTypeHtml5.
    CValidationMessageFacts html5Off;
    html5Off.m_parseHtml5 = false;
    // The type in the facts is a separate input from the severity letter in the message, so the
    // warning rows set both. A text beginning "cannot continue" stops the recording as an error
    // but not as a warning.
    CValidationMessageFacts warning;
    warning.m_type = Type::Warning;
    const Case cases[] = {
        {"attribute", Message(L"108", L"E", L"there is no attribute \"FOO\""), plain, true, "108", false,
         false, false, "", false},
        {"entity 25", Message(L"25", L"E", L"general entity \"nbsp\" not defined"), plain, true, "ValEntity",
         true, false, false, "", false},
        {"entity 325", Message(L"325", L"E", L"reference to entity"), plain, true, "ValEntity", true, false,
         false, "", false},
        {"entity 338", Message(L"338", L"W", L"cannot generate system identifier"), warning, true,
         "ValEntity", true, false, false, "", false},
        {"id 183", Message(L"183", L"E", L"reference to non-existent ID \"X\""), plain, true,
         "RefNonExistentId", true, false, false, "", false},
        {"no number", Message(L"", L"E", L"odd"), plain, true, "", false, false, false, "", false},
        {"warning on a 404", Message(L"338", L"W", L"x"), warningOnFailedPage, false, "", false, false, false,
         "", false},
        {"error on a 404", Message(L"108", L"E", L"x"), failedPage, true, "108", false, false, false, "",
         false},
        {"info severity", Message(L"108", L"I", L"x"), plain, false, "108", false, false, false, "", false},
        {"bad doctype", Message(L"", L"E", L"DTD did not contain element declaration for document type name"),
         plain, true, "", false, true, false, "BadDocType", false},
        {"unsupported URL", Message(L"", L"E", L"URL not supported by this version"), plain, false, "", false,
         false, false, "", false},
        {"cannot continue", Message(L"", L"E", L"cannot continue because of previous errors"), plain, true,
         "", false, true, false, "", false},
        {"missing file", Message(L"2201", L"E", L"cannot open \"x\" (No such file or directory)"), plain,
         true, "2201", false, true, false, "", false},
        {"marked section", Message(L"", L"E", L"missing marked section end"), plain, true, "", false, true,
         false, "", false},
        {"pi end", Message(L"", L"E", L"end not allowed in processing instruction"), plain, true, "", false,
         true, false, "", false},
        {"html5 doctype", Message(L"188", L"E", L"no internal or external document type declaration subset"),
         plain, false, "", false, false, true, "", false},
        {"html5 doctype, ParseHtml5 0",
         Message(L"188", L"E", L"no internal or external document type declaration"), html5Off, false, "",
         false, false, true, "DocTypeHtml5", false},
        {"only other errors", Message(L"", L"W", L"cannot continue"), warning, true, "", false, false, false,
         "", false},
        {"omitted end tag",
         Message(L"68", L"E", L"end tag for \"B\" omitted, but its declaration does not permit"), plain, true,
         "68", false, false, false, "", true},
        {"xmlns in XML", Message(L"108", L"E", L"there is no attribute \"xmlns:x\""), xml, false, "108",
         false, false, false, "", false},
        {"xmlns in SGML", Message(L"108", L"E", L"there is no attribute \"xmlns:x\""), plain, true, "108",
         false, false, false, "", false},
        {"344 with declaration", Message(L"344", L"E", L"no document type declaration"), xmlDeclared, false,
         "344", false, false, false, "", false},
        {"344 without", Message(L"344", L"E", L"no document type declaration"), xml, true, "344", false,
         false, false, "", false},
    };
    for (const Case& c : cases)
    {
        // All rows fail at the same lines, so the row's name is added to each failure.
        SCOPED_TRACE(c.name);
        const CValidationMessageAction action = DecideValidationMessage(c.message, c.facts);
        EXPECT_EQ(action.m_record, c.record);
        // For a dropped message the name and flag are not compared, so the "108" in the info
        // severity row has no effect.
        if (c.record)
        {
            EXPECT_EQ(action.m_ruleName, c.ruleName);
            EXPECT_EQ(action.m_named, c.named);
        }
        EXPECT_EQ(action.m_stopRecording, c.stop);
        EXPECT_EQ(action.m_noDocType, c.noDocType);
        EXPECT_EQ(action.m_namedIssue, c.namedIssue);
        EXPECT_EQ(action.m_endTagOmitted, c.endTagOmitted);
    }
}

TEST(ValidationMessages, EndsTheScriptOnItsStrayEndTag)
{
    CValidationMessageFacts facts;
    // Leaving the script takes both this fact and a stray end tag that names script; the p tag
    // with the same number 79 does not do it.
    facts.m_inScript = true;
    EXPECT_TRUE(DecideValidationMessage(
                    Message(L"79", L"E", L"end tag for element \"script\" which is not open"), facts)
                    .m_leaveScript);
    EXPECT_FALSE(
        DecideValidationMessage(Message(L"79", L"E", L"end tag for element \"p\" which is not open"), facts)
            .m_leaveScript);
    // The message is the same as in the first check, so here the fact alone makes the difference.
    facts.m_inScript = false;
    EXPECT_FALSE(DecideValidationMessage(
                     Message(L"79", L"E", L"end tag for element \"script\" which is not open"), facts)
                     .m_leaveScript);
}

TEST(ValidationMessages, KeysTheQuotedParts)
{
    // The key starts with the given separator, and the hyphen inside the quotes becomes its hex
    // code 2d, so it can't be mistaken for that separator.
    EXPECT_EQ(QuotedPartsKey("there is no attribute \"DATA-ID\"", '-'), "-DATA2dID");
    EXPECT_EQ(QuotedPartsKey("there is no attribute \"DATA-ID\"", ' '), " DATA2dID");
    // Outside quotes only the digits stay, and they get no separator: -A, then 12, then -b20c,
    // where 20 is the hex code of the space.
    EXPECT_EQ(QuotedPartsKey("value of \"A\" is 12 \"b c\"", '-'), "-A12-b20c");
    // Bytes outside ASCII are dropped, not encoded, so names that differ only in such letters
    // share a key.
    EXPECT_EQ(QuotedPartsKey("caf\xc3\xa9 \"\xc3\xa9t\xc3\xa9\"", '-'), "-t");
    EXPECT_EQ(QuotedPartsKey("", '-'), "");
    // A quote that is never closed runs to the end of the text.
    EXPECT_EQ(QuotedPartsKey("unclosed \"AB", '-'), "-AB");
}

TEST(ValidationMessages, MakesRuleTexts)
{
    // The first letter is raised, double quotes become backquotes and a full stop is added.
    EXPECT_EQ(MakeMessageRuleText("there is no attribute \"FOO\""), "There is no attribute `FOO`.");
    // Leading spaces stay and the first letter after them is raised; a text that ends with a full
    // stop gets no second one.
    EXPECT_EQ(MakeMessageRuleText("  ends well."), "  Ends well.");
    // The text starts with a quote mark, so there is no first letter to raise and quoted stays in
    // lower case.
    EXPECT_EQ(MakeMessageRuleText("\"quoted\""), "`quoted`.");
    EXPECT_EQ(MakeMessageRuleText(""), "");
}

// The rule set is new for each test, so rules derived in one can't be found in another.
class MessageRules : public testing::Test
{
protected:
    CRule* Add(const char* id, const char* description)
    {
        auto rule = std::make_unique<CRule>(kRuleTypeParser);
        rule->m_id = id;
        rule->m_description = description;
        // The set takes ownership; the returned pointer lets the tests check that a lookup gives
        // this very rule and not a copy.
        return m_rules.AddRule(std::move(rule));
    }

    CRuleSet m_rules;
};

TEST_F(MessageRules, DerivesRulesFromBaseRules)
{
    Add("W3cHtmlError", "HTML error");
    // The id of a base rule is W3cHtml, the rule name and -BaseRule.
    Add("W3cHtml108-BaseRule", "No such attribute");
    // The id is put together from W3cHtml, 108 and the key -FOO, so each quoted name gets a rule
    // of its own.
    CRule* foo = GetMessageRule(m_rules, "108", "there is no attribute \"FOO\"", false);
    CRule* bar = GetMessageRule(m_rules, "108", "there is no attribute \"BAR\"", false);
    ASSERT_NE(foo, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(foo->m_id, "W3cHtml108-FOO");
    EXPECT_EQ(bar->m_id, "W3cHtml108-BAR");
    EXPECT_EQ(foo->m_description, "There is no attribute `FOO`.");
    // The derived rule has been added to the set, which is how later messages can find it.
    EXPECT_EQ(m_rules.FindRule("W3cHtml108-FOO"), foo);
    // A later message finds the rule and keeps its first description.
    EXPECT_EQ(GetMessageRule(m_rules, "108", "another text about \"FOO\"", false), foo);
    EXPECT_EQ(foo->m_description, "There is no attribute `FOO`.");
    // Without a base rule the fallback is copied.
    CRule* other = GetMessageRule(m_rules, "64", "document type does not allow element \"DIV\" here", false);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_id, "W3cHtml64-DIV");
    EXPECT_EQ(other->m_type, kRuleTypeParser);
}

TEST_F(MessageRules, NamedRulesTakeNoKey)
{
    Add("W3cHtmlValEntity-BaseRule", "Entity");
    // The last argument leaves out the key, so nbsp is not in the id and messages about other
    // entities would share this rule.
    CRule* entity = GetMessageRule(m_rules, "ValEntity", "general entity \"nbsp\" not defined", true);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->m_id, "W3cHtmlValEntity");
    // A rule that already has the full id is used as it is and needs no base rule; its description
    // is not replaced by the message text.
    CRule* own = Add("W3cHtmlRefNonExistentId", "Own rule");
    EXPECT_EQ(GetMessageRule(m_rules, "RefNonExistentId", "reference to non-existent ID \"X\"", true), own);
    EXPECT_EQ(own->m_description, "Own rule");
}

TEST_F(MessageRules, MessagesWithoutNumberUseTheirLetters)
{
    // Has to run before the fallback is added: with neither a base rule nor W3cHtmlError there is
    // nothing to copy, and the result is null.
    EXPECT_EQ(GetMessageRule(m_rules, "", "odd text", false), nullptr);
    Add("W3cHtmlError", "HTML error");
    CRule* rule = GetMessageRule(m_rules, "", "odd text 1", false);
    ASSERT_NE(rule, nullptr);
    // The 1 appears twice: once in oddtext1, the text without its spaces, and once as the key,
    // which keeps digits outside quotes.
    EXPECT_EQ(rule->m_id, "W3cHtmloddtext11");
    CRule* empty = GetMessageRule(m_rules, "", "", false);
    ASSERT_NE(empty, nullptr);
    // An empty message still gets a rule, with the bare prefix as its id.
    EXPECT_EQ(empty->m_id, "W3cHtml");
    EXPECT_EQ(empty->m_description, "");
}

} // namespace
