// Everything the text analysis gives for a table of tricky texts (Unicode,
// punctuation, numbers, abbreviations, addresses, contractions, CJK, long
// tokens) and for an element tree with languages and excluded parts: counts,
// class names, word tables, word frequencies, misspelt words, the text hash
// and the scores, against the results recorded in
// Checking/data/text-analysis-results.txt (QUORV_WRITE_GOLDEN writes them).
// The tokeniser is tuned for speed; these results must not move.
#include "Checking/KnownWordsScope.h"
#include "Checking/SpellChecker.h"
#include "Checking/TextAnalysis.h"
#include "Foundation/Text/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Control characters as \xNN, so that every result stays one line.
std::string OneLine(const std::string& text)
{
    // The results are compared line by line with a file, so a line break inside a text would split
    // one result in two and shift all that follow.
    std::string line;
    for (const char c : text)
    {
        // Where char is signed, the UTF-8 bytes from 0x80 up are negative. Without the cast they
        // would count as below 0x20 and be escaped.
        if (static_cast<unsigned char>(c) >= 0x20)
        {
            line += c;
            continue;
        }
        // Only values below 0x20 come here, so two hex digits are enough: a tab becomes \x09, four
        // characters and the closing null.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
        line += escaped;
    }
    return line;
}

std::filesystem::path ResultsPath()
{
    // The path starts at the source folder given by the build, so the file is found, or written,
    // there whatever folder the test runs in.
    return std::filesystem::path(QUORV_TEST_SOURCE_DIR) / "Checking" / "data" / "text-analysis-results.txt";
}

// The counts, class names and word table of a result.
std::string Describe(const CTextAnalysis& result)
{
    // The labels and their order are part of the recorded lines: a change to either makes the
    // comparison fail until the file is written anew.
    std::ostringstream out;
    out << "chars " << result.GetCharacterCount() << " tokens " << result.GetRawTokenCount() << " words "
        << result.GetWordCount() << " syllables " << result.GetSyllableCount() << " complex "
        << result.GetComplexWordCount() << " proper " << result.GetProperNounCount() << " sentences "
        << result.GetSentenceCount() << " longest " << result.GetLongestWord() << '/'
        << result.GetLongestSentence() << '/' << result.GetLongestParagraph() << " type "
        << result.GetTextType() << " text " << result.HasText() << " classes [" << result.GetClassNames()
        << "] table";
    // The table has no order of its own: its words are shown sorted.
    const std::map<OsString, CWordEntry> table(result.GetWordTable().begin(), result.GetWordTable().end());
    // std::hex stays on in a stream, so std::dec has to follow the mask. Without it a count of 16
    // would be written as 10.
    for (const auto& [word, entry] : table)
        out << ' ' << OsToUtf8(word) << ':' << std::hex << entry.mask << std::dec << '*' << entry.count;
    return out.str();
}

// The page state's totals, frequencies, misspelt words, hash and scores.
std::string DescribePage(CTextAnalysis& page)
{
    std::ostringstream out;
    out << "page " << Describe(page) << " frequencies";
    // Copied into a sorted map for the same reason as the word table, so that the line doesn't
    // depend on the order the page keeps its words in.
    std::map<OsString, int32_t> frequencies;
    for (const auto& [word, frequency] : page.GetWordFrequencies())
        frequencies.emplace(word, frequency.count);
    for (const auto& [word, count] : frequencies)
        out << ' ' << OsToUtf8(word) << '*' << count;
    out << " misspelt";
    // Written in the order GetSpellingErrors gives, so that order is part of the recorded result
    // too.
    for (const auto& [word, position] : page.GetSpellingErrors())
        out << ' ' << OsToUtf8(word) << '@' << position;
    // The fixed text and the 16 digits of the hash take 36 characters, which leaves 59 for the
    // three scores. A longer result would be cut off by snprintf, not written past the end.
    char scores[96];
    std::snprintf(scores, sizeof scores, " hash %016llx flesch %.4f fog %.4f/%.4f",
                  static_cast<unsigned long long>(page.GetTextHash()), page.FleschReadingEase(),
                  page.GunningFog().index, page.GunningFog().complexPercentage);
    out << scores << " language " << OsToUtf8(page.GetCurrentLanguage()) << '/'
        << OsToUtf8(page.GetPageLanguage());
    return out.str();
}

CTextAnalysis SpellingPage(const char* language)
{
    CTextAnalysis page;
    page.SetDefaultLanguage(language);
    // Spelling is switched on with en-us whatever the page's default language, so the French and
    // German cases go through it as well. The test asserts that this dictionary is there before it
    // makes any page.
    page.EnableSpelling(L"en-us", false);
    return page;
}

// One text to analyse: the kind goes to AnalyseText along with it, and the language becomes the
// default of the page made for this case.
struct TextCase
{
    OsString text;
    uint32_t kind;
    const char* language;
};

std::vector<TextCase> TextCases()
{
    using namespace TextKind;
    // Each case gives three recorded lines in this order, so adding, removing or moving one means
    // writing the results file again. Two of the cases hold almost the same mixed words under "en"
    // and "de", which shows what the page's language changes. The repeated characters make single
    // tokens of 260 characters and more, and the last case is punctuation without a word.
    return {
        {L"The quick brown fox jumps over the lazy dog. It isn't here! Is it? Yes!! No?? Maybe...", Block,
         "en"},
        {L"Prices: $3.50, \u20AC20, \u00A35, -12,000.5e3 and +7 or 50% of 1,000,000 items; version 2.0.1b.",
         Block, "en"},
        {L"1. 2, 3.4.5 1e 1e5 12abc 3rd 4th 1,2,3 .5 -.5 ++1 $-1 -$1 \u00A3\u20AC1 007. 42% 9\u00B0C 5\u20AC",
         Block, "en"},
        {L"Dr. Smith met Mr. Jones at 5 p.m. in the U.S.A. on e.g. Monday, i.e. today. Fig. 3 etc.", Block,
         "en"},
        {L"Mail john.doe@example.com or j@x, visit https://example.org/a?b=c, www.example.net, "
         L"ftp://files.example.com/x.zip and http:broken.",
         Block, "en"},
        {L"Follow @user_1 and #hashtag_2024; tags #a # and @ alone, @@x ##y.", Block, "en"},
        {L"Open report.pdf, image.JPEG, archive.tar.gz, site.co.uk, example.com. Not a.b or x.y1z.", Block,
         "en"},
        {L"camelCase, XMLHttpRequest, x86, f(x), [note], a+b, iPhone, CO2, NASA's and mp3s.", Block, "en"},
        {L"Quorv\u00AE and Acme\u2122 products\u2026 wait\u2026 what? Done\u2026 \u2026alone", Block, "en"},
        {L"It\u2019s \u201Cquoted\u201D, can't won't shouldn't they'll we've you're I'd John's rock'n'roll "
         L"\u2018single\u2019.",
         Block, "en"},
        {L"C'est l'homme. J'ai dit d'accord. L'\u00E9t\u00E9 est chaud et les enfants sont l\u00E0, "
         L"n'est-ce pas? S'il te pla\u00EEt.",
         Block, "fr"},
        {L"\u00DCber die Stra\u00DFe gehen M\u00E4dchen und Jungen. Das ist sch\u00F6n f\u00FCr alle. "
         L"\u00C4rger \u00F6fter \u00FCbel.",
         Block, "de"},
        {L"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3002\u3053\u308C\u306F\u30C6\u30B9\u30C8\u3067\u3059\u3002 "
         L"Mixed \u4E2D\u6587 text, \uD55C\uAD6D\uC5B4 \u0440\u0443\u0441\u0441\u043A\u0438\u0439 "
         L"\u0627\u0644\u0639\u0631\u0628\u064A\u0629.",
         Block, "en"},
        {L"zero\u200Bwidth word\u00A0after. Sentence\u00A0two. End.\u00A0Next \u200B alone", Block, "en"},
        {L"Smile \U0001F600 please \uFFFD ok\ttabs\nnew\rline\f\v end.", Block, "en"},
        {L"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
         L"labore et dolore magna aliqua.",
         Block, "en"},
        {L"und der die das ist nicht le et les des une est es lo por", Block, "en"},
        {L"und der die das ist nicht le et les des une est", Block, "de"},
        {L"'quoted' words 'tis rock 'n' roll ''double'' O'Neil's '", Block, "en"},
        {L"Teh gardn has beautifull colours and colors. Zzyzzq x86y. Gardn's e-mail ok", Block, "en"},
        {L"Wait---what?! (Really) [yes] {no} <tag> \"quote\" a/b c\\d e|f ~g ^h `i` *j* _k_ =l= ;m; :n:",
         Block, "en"},
        {L"End. .Start ... !? ?! a.b. c . d!e f?g h.", Block, "en"},
        {L"NASA and the FBI met. THE END IS NEAR. MiXeD CaSe. Then I went to Paris.", Block, "en"},
        {L"Pneumonoultramicroscopicsilicovolcanoconiosis is long; supercalifragilistic too.", Block, "en"},
        {OsString(300, L'x') + L"@example.com " + OsString(270, L'y') + L".html " + OsString(260, L'7') +
             L" " + OsString(280, L'Q') + L"1 tail",
         Block, "en"},
        {L"a-b-c well-known e-mail -dash dash- - -- x@", Block, "en"},
        {L"Click here", Link, "en"},
        {L"read more", Link, "en"},
        {L"Learn more about our gardens", Link, "en"},
        {L"https://example.org/", Link, "en"},
        {L"Using `ls -la` and `grep` quickly", Title, "en"},
        {L"index.html", Title, "en"},
        {L"Untitled Document", Title, "en"},
        {L"See `code span` here `unclosed", MetaDescription, "en"},
        {L"image", AltAttribute, "en"},
        {L"IMG_0042.JPG", AltAttribute, "en"},
        {L"DSC01234.jpeg photo 12", AltAttribute, "en"},
        {L"1234", TitleAttribute, "en"},
        {L"Submit", Control, "en"},
        {L"x", Control, "en"},
        {L"Name", TableHeader, "en"},
        {L"Untitled", Heading, "en"},
        {L"photo.jpg", Image, "en"},
        {L"open in new window", AccessibleName, "en"},
        {L"", Block, "en"},
        {L"   \t ", Block, "en"},
        {L".,;:!?", Block, "en"},
    };
}

// An element tree with runs, languages, excluded parts and attributes.
struct TreeStep
{
    enum Kind
    {
        Open,
        Close,
        Text,
        Lang,
        Attribute
    } kind;
    // A TextKind value for Open and Attribute steps; the other steps leave it at 0.
    uint32_t code = 0;
    // The text to add, the language or the attribute's value, by kind. Text, Lang and Attribute
    // steps have to set it, as RecordedResults passes it on without a null check; Open and Close
    // steps don't use it.
    const wchar_t* text = nullptr;
};

std::vector<TreeStep> TreeSteps()
{
    using namespace TextKind;
    // Opens and closes have to balance, as each Close ends the innermost open element. A Lang step
    // comes straight after the Open of its element, before any text. Sentences run across inline
    // elements on purpose: "Our gardn has ", "red" and " roses." belong to one block. The tree
    // also has blocks inside an excluded part, an inline element without text and a run of spaces
    // only.
    return {
        {TreeStep::Open, Root},
        {TreeStep::Lang, 0, L"en-GB"},
        {TreeStep::Open, Root},
        {TreeStep::Open, Title},
        {TreeStep::Text, 0, L"Roses and `tulips` of the garden"},
        {TreeStep::Close},
        {TreeStep::Open, NotProse},
        {TreeStep::Text, 0, L"var x = 1; // not prose"},
        {TreeStep::Close},
        {TreeStep::Close},
        {TreeStep::Open, Block},
        {TreeStep::Text, 0, L"Our gardn has "},
        {TreeStep::Open, Inline},
        {TreeStep::Text, 0, L"red"},
        {TreeStep::Close},
        {TreeStep::Text, 0, L" roses. \r\n  They bloom in June; "},
        {TreeStep::Open, Link},
        {TreeStep::Text, 0, L"click here"},
        {TreeStep::Close},
        {TreeStep::Text, 0, L" for more."},
        {TreeStep::Attribute, AltAttribute, L"photo.jpg"},
        {TreeStep::Open, Inline},
        {TreeStep::Lang, 0, L"fr"},
        {TreeStep::Text, 0, L" C'est la vie, n'est-ce pas? "},
        {TreeStep::Close},
        {TreeStep::Text, 0, L"Back in English with colours."},
        {TreeStep::Close},
        {TreeStep::Open, Excluded},
        {TreeStep::Text, 0, L"Excluded words never count."},
        {TreeStep::Open, Block},
        {TreeStep::Text, 0, L"Nor these."},
        {TreeStep::Close},
        {TreeStep::Close},
        {TreeStep::Open, Navigation},
        {TreeStep::Open, Link},
        {TreeStep::Text, 0, L"Home"},
        {TreeStep::Close},
        {TreeStep::Text, 0, L" | "},
        {TreeStep::Open, Link},
        {TreeStep::Text, 0, L"index.html"},
        {TreeStep::Close},
        {TreeStep::Close},
        {TreeStep::Open, Block},
        {TreeStep::Lang, 0, L"de-CH"},
        {TreeStep::Open, Heading},
        {TreeStep::Text, 0, L"\u00DCberschrift f\u00FCr alle"},
        {TreeStep::Close},
        {TreeStep::Open, Block},
        {TreeStep::Text, 0, L"Die Stra\u00DFe ist lang und der Weg ist weit. Wir gehen."},
        {TreeStep::Close},
        {TreeStep::Open, Inline},
        {TreeStep::Close},
        {TreeStep::Text, 0, L"   "},
        {TreeStep::Close},
        {TreeStep::Open, TableHeader},
        {TreeStep::Text, 0, L"Name"},
        {TreeStep::Close},
        {TreeStep::Open, Control},
        {TreeStep::Text, 0, L"Submit"},
        {TreeStep::Close},
        {TreeStep::Open, Image},
        {TreeStep::Text, 0, L"IMG_0042.JPG"},
        {TreeStep::Close},
        {TreeStep::Open, Block},
        {TreeStep::Text, 0,
         L"The analysis of readability needs at least ten words in English sentences. "
         L"Extraordinary complications demonstrate considerable variability."},
        {TreeStep::Close},
        {TreeStep::Close},
    };
}

std::vector<std::string> RecordedResults()
{
    // The lines come in a fixed order: three for each text, then those of the tree, which are 21
    // for its closed elements, one for its attribute, one for the page and one for the frequent
    // words.
    std::vector<std::string> lines;
    for (const TextCase& test : TextCases())
    {
        // A page for each text, so that frequencies, misspelt words and scores don't carry over
        // from one case to the next.
        CTextAnalysis page = SpellingPage(test.language);
        const CTextAnalysis result = page.AnalyseText(test.text, test.kind);
        // This line names the case, and a failure of the line after it prints it. 40 characters
        // are enough to tell the cases apart and keep the long tokens out of the file.
        lines.push_back("text " + OsToUtf8(test.text.substr(0, 40)) + " | " + std::to_string(test.kind) +
                        " " + test.language);
        lines.push_back(Describe(result));
        // AnalyseText returns the result of the text alone; what the text added to the page's own
        // state is recorded separately, after the call.
        lines.push_back(DescribePage(page));
    }
    // All the steps of the tree go to this one page, so its totals build up over the elements.
    CTextAnalysis page = SpellingPage("");
    uint64_t position = 0;
    for (const TreeStep& step : TreeSteps())
        switch (step.kind)
        {
        case TreeStep::Open:
            ++position;
            // The number of the element goes into both halves of the 64-bit position, so each
            // element has its own: the third gets 0x0000000300000003.
            page.StartElement(position | (position << 32), step.code);
            break;
        case TreeStep::Close:
            // The result of an element is known only when it ends, so inner elements are recorded
            // before the ones around them: the title comes first and the outer root last.
            lines.push_back("element " + Describe(page.EndElement()));
            break;
        case TreeStep::Text:
            // Gives no line of its own: the text shows in the result of the element it belongs to
            // when that is closed.
            page.AppendText(step.text);
            break;
        case TreeStep::Lang:
            page.SetLanguage(OsToUtf8(step.text));
            break;
        case TreeStep::Attribute:
            // The attribute is analysed on its own while its element stays open, and the text
            // steps after it go on filling that element.
            lines.push_back("attribute " + Describe(page.AnalyseAttribute(step.text, 77, step.code)));
            break;
        }
    // Comes after the last Close, so that the totals take in the whole tree.
    lines.push_back(DescribePage(page));
    std::string frequent = "frequent";
    // The slots are written in the order given, so the order of words with equal counts is
    // recorded as well.
    for (const CFrequentWord& slot : page.GetMostFrequentWords(6))
        frequent += " " + OsToUtf8(slot.word) + "*" + std::to_string(slot.count);
    lines.push_back(frequent);
    return lines;
}

TEST(TextAnalysisResults, TrickyTextsAndATreeGiveTheRecordedResults)
{
    // Closes the dictionaries on every way out of the test: a failed ASSERT, the early return
    // after writing, and the normal end. It is declared before knownWords and is therefore
    // destroyed after it.
    struct CloseDictionaries
    {
        ~CloseDictionaries() { CSpellChecker::CloseAll(); }
    } closing;
    const KnownWordsScope knownWords;
    // Both assertions stop the test before anything is analysed, as missing word data would
    // otherwise show up as many differing lines, or be written into the results file.
    ASSERT_TRUE(knownWords.Loaded());
    ASSERT_NE(CSpellChecker::ForLanguage(L"en-us"), nullptr) << "the en-us dictionary is missing";
    const std::vector<std::string> lines = RecordedResults();
    // The variable only has to exist: any value, even 0, makes the test overwrite the file and end
    // without comparing.
    if (std::getenv("QUORV_WRITE_GOLDEN"))
    {
        // Binary mode keeps each line end a single \n on every platform, so the file has the same
        // bytes wherever it is written.
        std::ofstream out(ResultsPath(), std::ios::binary);
        for (const std::string& line : lines)
            out << OneLine(line) << '\n';
        return;
    }
    // Also binary, so nothing is converted on reading: a file saved with \r\n would keep a \r at
    // the end of each line and match nowhere.
    std::ifstream in(ResultsPath(), std::ios::binary);
    ASSERT_TRUE(in) << "no recorded results " << ResultsPath();
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);)
        recorded.push_back(line);
    // Has to be an ASSERT: the loop below indexes recorded by the lines' count and would read past
    // its end if the file were shorter.
    ASSERT_EQ(lines.size(), recorded.size());
    // The line before a differing one names its case.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(OneLine(lines[i]), recorded[i]) << (i > 0 ? OneLine(lines[i - 1]) : std::string());
}

} // namespace
