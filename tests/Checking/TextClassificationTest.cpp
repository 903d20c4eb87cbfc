// Text classification: the class names of texts of each kind, the known-word
// list in the resources, word normalisation and the suffix table.
#include "Checking/TextClassification.h"
#include "Checking/KnownWordsScope.h"
#include "Checking/TextAnalysis.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/PrefsStore.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

// Checks text classification from whole strings down to the lookups behind it. The two
// table-driven tests send each text through ClassesOf, which makes a new CTextAnalysis per call,
// so words recorded for one row can't affect the next. Both hold a KnownWordsScope, because they
// depend on the global known-word table: one empties it, the other needs it loaded. The other
// tests call the list parser, the word recorder and the suffix and stop-word lookups directly.
utfstring ClassesOf(const wchar_t* text, uint32_t kind, const char* language = "en")
{
    CTextAnalysis page;
    // Set before the analysis, since the rows that expect foreign depend on the text being taken
    // as English.
    page.SetDefaultLanguage(language);
    return page.AnalyseText(text, kind).GetClassNames();
}

TEST(TextClassification, ClassNamesByKindWithoutKnownWords)
{
    const KnownWordsScope saved;
    // With the table empty, placeholder can only come from the form and kind of the text: a lone
    // file name gets it as AltAttribute, Image or Title text, but not as Link text.
    KnownWordTable().clear();
    const struct
    {
        const wchar_t* text;
        uint32_t kind;
        // A space follows each class name, the last one too, so one class reads "url " and a text
        // without classes gives an empty string.
        const char* classes;
    } cases[] = {
        {L"", TextKind::Link, ""},
        {L"   ", TextKind::Block, ""},
        {L"https://example.org/page", TextKind::Link, "url "},
        {L"see https://example.org/page", TextKind::Link, "url word "},
        {L"photo.jpg", TextKind::AltAttribute, "filename placeholder "},
        {L"IMG_0042.JPG", TextKind::AltAttribute, "filename placeholder "},
        {L"our garden photo.jpg", TextKind::AltAttribute, "filename word "},
        {L"photo.jpg", TextKind::Image, "filename placeholder "},
        {L"photo.jpg", TextKind::Link, "filename "},
        // Two plain numbers: never a placeholder.
        {L"photo.jpg 1 2", TextKind::TitleAttribute, "filename "},
        {L"archive.tar.gz", TextKind::AltAttribute, "filename placeholder "},
        {L"report.q2", TextKind::AltAttribute, "identifier word "},
        {L"getElementById", TextKind::Block, "identifier "},
        // One foreign stop word is not enough; two are.
        {L"the garden und flowers", TextKind::Block, "word "},
        {L"the garden und ist", TextKind::Block, "foreign word "},
        {L"Index.html", TextKind::Title, "filename placeholder "},
        {L"Page 1", TextKind::Title, "word "},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ClassesOf(test.text, test.kind), test.classes) << OsToUtf8(test.text) << " " << test.kind;
}

TEST(TextClassification, KnownWordListGivesPlaceholderGenericAndFillerClasses)
{
    const KnownWordsScope known;
    // Stops the test here, as the rows that need the list would otherwise all fail for this one
    // cause.
    ASSERT_TRUE(known.Loaded());
    const struct
    {
        const wchar_t* text;
        uint32_t kind;
        // Whole strings are compared, so the order of the names counts too: lorem-ipsum, then
        // word, then placeholder.
        const char* classes;
    } cases[] = {
        {L"click here", TextKind::Link, "generic "},
        {L"Read more", TextKind::Link, "generic "},
        {L"Read more about our gardens", TextKind::Link, "word "},
        {L"Download", TextKind::Link, "ambiguous "},
        {L"link", TextKind::Link, "placeholder "},
        {L"Lorem ipsum dolor sit amet", TextKind::Block, "lorem-ipsum word placeholder "},
        {L"image", TextKind::AltAttribute, "generic placeholder "},
        {L"spacer", TextKind::Image, "placeholder "},
        {L"Untitled Document", TextKind::Title, "placeholder "},
        {L"New Page 1", TextKind::Title, "placeholder "},
        {L"Heading", TextKind::Heading, "placeholder "},
        {L"Submit", TextKind::Control, "generic "},
        {L"opens in a new window", TextKind::Link, "new-window word "},
        {L"Value", TextKind::TableHeader, "generic "},
        {L"Our garden in spring", TextKind::Heading, "word "},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ClassesOf(test.text, test.kind), test.classes) << OsToUtf8(test.text) << " " << test.kind;
}

TEST(TextClassification, ParsingAKnownWordListPassesOverWhatItDoesNotKnow)
{
    size_t skipped = 0;
    // The adjacent literals join into one text, so the parser sees only the line ends written
    // inside them, both \n and \r\n.
    const std::map<OsString, uint32_t> table = ParseKnownWords("# comment\n"
                                                               "stray\n"
                                                               "[filler]\n"
                                                               "Lorem  ipsum # trailing\n"
                                                               "[no-such-class]\n"
                                                               "other\n"
                                                               "[generic-link]\r\n"
                                                               "here lorem\r\n"
                                                               "[unclosed\n",
                                                               &skipped);
    // Four words are accepted, but lorem comes twice and makes one entry. A carriage return left
    // on the second lorem would give a fourth key.
    EXPECT_EQ(table.size(), 3u);
    // A word listed under two sections gets the bits of both, and "Lorem" is stored in lower case.
    EXPECT_EQ(table.at(L"lorem"), TextClass::Filler | TextClass::GenericLink);
    EXPECT_EQ(table.at(L"ipsum"), TextClass::Filler);
    EXPECT_EQ(table.at(L"here"), TextClass::GenericLink);
    // The unknown section counts once for its header and once for the word below it, so other does
    // not fall back to the filler section before it.
    EXPECT_EQ(skipped, 4u); // stray, the unknown section, other, the unclosed section
}

TEST(TextClassification, RecordingNormalisesAndKeepsTheLastClass)
{
    CTextAnalysis text;
    // The second argument is the token's length in characters: the token with the zero-width space
    // has 4 + 1 + 5 = 10.
    text.RecordToken(L"we\u2019ll", 5, false, 0, L"en");
    text.RecordToken(L"can't", 5, false, 0, L"en");
    text.RecordToken(L"L'homme", 7, false, 0, L"fr");
    text.RecordToken(L"l'homme", 7, false, 0, L"fr");
    text.RecordToken(L"zero\u200Bwidth", 10, false, 0, L"en");
    text.RecordToken(L"42", 2, false, TextClass::PlainNumber, L"en");
    text.RecordToken(L"42", 2, false, TextClass::DecoratedNumber, L"en");
    const auto& table = text.GetWordTable();
    EXPECT_TRUE(table.count(L"we"));
    // This is what remains of can't: nothing is left of the word, yet it is still recorded, under
    // the empty key.
    EXPECT_TRUE(table.count(L""));
    EXPECT_TRUE(table.count(L"homme"));
    EXPECT_TRUE(table.count(L"l'homme")); // the patterns are upper case
    EXPECT_TRUE(table.count(L"zerowidth"));
    EXPECT_EQ(table.at(L"42").count, 2);
    // Recording 42 again raises its count to 2 but replaces its class, whereas the list parser
    // combines the classes of a repeated word.
    EXPECT_EQ(table.at(L"42").mask, TextClass::DecoratedNumber);
}

TEST(TextClassification, SuffixTable)
{
    EXPECT_EQ(LookUpSuffix(L".org"), TextClass::DomainName);
    EXPECT_EQ(LookUpSuffix(L".jpg"), TextClass::FileName);
    EXPECT_EQ(LookUpSuffix(L".js"), TextClass::FileName);
    // 0 means that the suffix has no class, which fits report.q2 being an identifier and not a
    // file name in the first test.
    EXPECT_EQ(LookUpSuffix(L".q2"), 0u);
    EXPECT_EQ(LookUpSuffix(L".JPG"), 0u); // callers lower the suffix
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(LookUpStopWordLanguage(L"des"), "fr");
    EXPECT_STREQ(LookUpStopWordLanguage(L"und"), "de");
    EXPECT_EQ(LookUpStopWordLanguage(L"garden"), nullptr);
}

} // namespace
