// The tables behind the text classes, and the class names of a text.
#include "Checking/TextClassification.h"

#include "Checking/TextAnalysis.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <sstream>
#include <utility>

namespace
{

// File extensions and domain endings; a later duplicate keeps the first.
const std::map<OsString, uint32_t>& SuffixTable()
{
    // Built on the first call and shared from then on. The keys are lower-case and begin with
    // their dot, and lookups are exact, so a caller must pass the suffix in that form.
    static const std::map<OsString, uint32_t> table = []
    {
        std::map<OsString, uint32_t> built;
        for (const wchar_t* suffix :
             {L".com", L".gov", L".edu", L".int", L".mil", L".net", L".org", L".ai", L".au", L".be", L".ca",
              L".de",  L".eu",  L".fi",  L".fr",  L".hk",  L".ie",  L".io",  L".nz", L".sg", L".uk", L".us"})
            built.emplace(suffix, TextClass::DomainName);
        for (const wchar_t* suffix :
             {L".txt",   L".asp",  L".aspx", L".cfm",  L".htm",   L".html", L".jsp",  L".php",  L".py",
              L".xhtml", L".xml",  L".bmp",  L".gif",  L".ico",   L".jpg",  L".jpe",  L".jpeg", L".png",
              L".svg",   L".tif",  L".tiff", L".aac",  L".aif",   L".aiff", L".flac", L".mp3",  L".mpa",
              L".m4a",   L".oga",  L".ogg",  L".opus", L".wav",   L".wma",  L".3g2",  L".3gp",  L".avi",
              L".flv",   L".h264", L".m4v",  L".mng",  L".mov",   L".mp4",  L".mpe",  L".mpeg", L".mpg",
              L".mpv",   L".ogv",  L".rm",   L".swf",  L".vob",   L".webm", L".wmv",  L".7z",   L".arj",
              L".dmg",   L".gz",   L".iso",  L".pkg",  L".rar",   L".tar",  L".zip",  L".exe",  L".jar",
              L".js",    L".csv",  L".doc",  L".docx", L".rtf",   L".ods",  L".odt",  L".pdf",  L".ppt",
              L".pptx",  L".xls",  L".xlsx", L".schk", L".schkd", L".site", L".sited"})
            built.emplace(suffix, TextClass::FileName);
        return built;
    }();
    return table;
}

// The commonest words of four languages; a later entry of the same word
// replaces the language ("des" is French, "und" German).
const CWordMap<const char*>& StopWordTable()
{
    // The values point to string literals, so a language code handed out stays valid for the whole
    // run of the program.
    static const CWordMap<const char*> table = []
    {
        CWordMap<const char*> built;
        const auto add = [&built](const char* language, std::initializer_list<const wchar_t*> words)
        {
            // Assignment rather than emplace is what lets a later list win, so the order of the
            // calls below decides the language of a shared word.
            for (const wchar_t* word : words)
                built[word] = language;
        };
        add("en", {L"you", L"i",  L"to",   L"the",  L"and", L"that", L"it",   L"of", L"me",   L"what",
                   L"is",  L"in", L"this", L"know", L"for", L"no",   L"have", L"my", L"just", L"not"});
        add("de",
            {L"und", L"ist",  L"von", L"des", L"eine", L"im",   L"ein",  L"mit", L"das", L"zu",  L"f\u00fcr",
             L"und", L"sich", L"auf", L"als", L"auch", L"wird", L"oder", L"aus", L"wo",  L"wer", L"bitte"});
        add("fr", {L"le",        L"et",    L"les",  L"des",  L"une",    L"est",      L"qui", L"dans",
                   L"au",        L"sur",   L"ne",   L"ce",   L"il",     L"sont",     L"ou",  L"avec",
                   L"\u00eatre", L"avoir", L"vous", L"quoi", L"allons", L"plaisante"});
        add("es", {L"es", L"lo", L"por", L"qu\u00e9", L"los", L"mi", L"est\u00e1", L"yo", L"eso", L"s\u00ed",
                   L"como", L"pero"});
        return built;
    }();
    return table;
}

// One rewriting rule for a word that holds an apostrophe. Cut keeps what stands before the
// pattern, Empty drops the whole word, and DropLeading takes the pattern's length off the front.
struct CNormalisation
{
    // Written with the straight apostrophe, because NormaliseWordInto turns the curly ones into it
    // before it searches.
    const wchar_t* pattern;
    enum class Action
    {
        Cut,
        Empty,
        DropLeading
    } action;
};

const std::vector<CNormalisation>& NormalisationsFor(const OsString& language)
{
    using Action = CNormalisation::Action;
    // The order matters, as the first match decides: "can't" and "won't" must stand before "n't",
    // or "can't" would be cut to "ca" instead of being emptied.
    static const std::vector<CNormalisation> english = {
        {L"'ll", Action::Cut}, {L"'ve", Action::Cut},     {L"'re", Action::Cut},     {L"'d", Action::Cut},
        {L"'s", Action::Cut},  {L"can't", Action::Empty}, {L"won't", Action::Empty}, {L"n't", Action::Cut}};
    // These are matched before RecordToken lowers the word, so their capitals count: "L'eau"
    // becomes "eau".
    static const std::vector<CNormalisation> french = {
        {L"C'", Action::DropLeading}, {L"D'", Action::DropLeading}, {L"J'", Action::DropLeading},
        {L"L'", Action::DropLeading}, {L"N'", Action::DropLeading}, {L"S'", Action::DropLeading},
        {L"T'", Action::DropLeading}};
    static const std::vector<CNormalisation> none;
    // The language is compared whole, so it must be a bare lower-case code such as PrimaryLanguage
    // returns; "en-us" would get no rules.
    if (language == L"en")
        return english;
    if (language == L"fr")
        return french;
    return none;
}

const std::map<std::string_view, uint32_t>& ClassNameTable()
{
    // The keys are the section names that ParseKnownWords accepts between brackets, matched
    // exactly and with case. They view string literals, so they never dangle.
    static const std::map<std::string_view, uint32_t> table = {
        {"placeholder", TextClass::Placeholder},
        {"placeholder-alt-title", TextClass::PlaceholderAltTitle},
        {"placeholder-page-title", TextClass::PlaceholderPageTitle},
        {"placeholder-link", TextClass::PlaceholderLink},
        {"placeholder-control", TextClass::PlaceholderControl},
        {"placeholder-heading", TextClass::PlaceholderHeading},
        {"placeholder-image", TextClass::PlaceholderImage},
        {"filler", TextClass::Filler},
        {"generic-control", TextClass::GenericControl},
        {"generic-link", TextClass::GenericLink},
        {"generic-alt-title", TextClass::GenericAltTitle},
        {"generic-table-header", TextClass::GenericTableHeader},
        {"ambiguous-link", TextClass::AmbiguousLink},
        {"new-window", TextClass::NewWindow},
    };
    return table;
}

// Whether the language code is the code of the table (ASCII letters).
bool IsLanguageCode(const OsString& language, std::string_view code)
{
    // The sizes are compared first, so the element-wise comparison can't run past the end of the
    // language.
    return language.size() == code.size() &&
           std::equal(code.begin(), code.end(), language.begin(),
                      [](char a, wchar_t b)
                      { return static_cast<wchar_t>(static_cast<unsigned char>(a)) == b; });
}

// Words longer than this are no words a list means.
constexpr size_t kMaxKnownWordLength = 64;

} // namespace

uint32_t LookUpSuffix(const OsString& suffix)
{
    // 0 stands for no class, so callers can test the result as a flag.
    const auto found = SuffixTable().find(suffix);
    return found == SuffixTable().end() ? 0 : found->second;
}

const char* LookUpStopWordLanguage(std::wstring_view word)
{
    // The words of the table are lower-case, so the word must be lowered before the call; null
    // means that no list has it.
    const auto found = StopWordTable().find(word);
    return found == StopWordTable().end() ? nullptr : found->second;
}

OsString NormaliseWord(const wchar_t* token, size_t length, const OsString& language)
{
    OsString word;
    NormaliseWordInto(token, length, language, word);
    return word;
}

void NormaliseWordInto(const wchar_t* token, size_t length, const OsString& language, OsString& word)
{
    // Clearing keeps the buffer's room for the next word. The token must not point into this
    // buffer, since its characters are read after this.
    word.clear();
    word.reserve(length);
    bool apostrophe = false;
    for (size_t i = 0; i < length; ++i)
    {
        wchar_t c = token[i];
        // A zero-width space marks only a place to break the line, so it is dropped and both
        // halves stay one word.
        if (c == 0x200B)
            continue;
        if (c == 0x2018 || c == 0x2019)
            c = L'\'';
        else if (c == 0x201C || c == 0x201D)
            c = L'"';
        apostrophe = apostrophe || c == L'\'';
        word += c;
    }
    // Each pattern contains an apostrophe, so a word without one can't match and the search is
    // spared.
    if (!apostrophe)
        return;
    // The first pattern that occurs anywhere decides; later ones are not tried.
    for (const CNormalisation& rule : NormalisationsFor(language))
    {
        // For "don't" in English "n't" is found at 2 and the word is cut to "do"; "she'll" is cut
        // at 3 to "she".
        const size_t at = word.find(rule.pattern);
        if (at == OsString::npos)
            continue;
        switch (rule.action)
        {
        case CNormalisation::Action::Cut:
            word.resize(at);
            break;
        case CNormalisation::Action::Empty:
            word.clear();
            break;
        case CNormalisation::Action::DropLeading:
            // The length is held to the word's size, so the erased range stays inside the word.
            word.erase(0, std::min(word.size(), std::char_traits<wchar_t>::length(rule.pattern)));
            break;
        }
        // The breaks above leave only the switch; this one ends the loop, so a word is changed by
        // one rule at most.
        break;
    }
}

CWordMap<uint32_t>& KnownWordTable()
{
    // One table serves all pages: Init fills it and Term empties it. Nothing here locks it, so it
    // must not be changed while a page is being analysed.
    static CWordMap<uint32_t> table;
    return table;
}

uint32_t LookUpKnownWord(std::wstring_view lowered)
{
    const CWordMap<uint32_t>& table = KnownWordTable();
    // Searching with find adds no entry for an unknown word, as indexing would. The word must be
    // lowered, as ParseKnownWords lowers the keys.
    const auto found = table.find(lowered);
    return found == table.end() ? 0 : found->second;
}

std::map<OsString, uint32_t> ParseKnownWords(std::string_view text, size_t* skipped)
{
    // The text is a list of sections: a class name in brackets, then words divided by blanks or
    // line ends. "[generic-link]", then "click here # note" on the next line, enters "click" and
    // "here" with the GenericLink bit.
    std::map<OsString, uint32_t> table;
    size_t passedOver = 0;
    // 0 means that no valid section is open, so words before the first heading are passed over and
    // counted.
    uint32_t mask = 0;
    size_t lineStart = 0;
    while (lineStart < text.size())
    {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // Moved on before the line is looked at, so that each continue below goes to the next
        // line. After the last line it lies past the end, which ends the loop.
        lineStart = lineEnd + 1;
        // A hash sign starts a comment wherever it stands, even inside a word or a heading.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        // The carriage return counts as blank, so files with Windows line ends read the same.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos)
            continue;
        line = line.substr(first);
        if (line.front() == '[')
        {
            const size_t close = line.find(']');
            // For "[filler]" the bracket closes at 7 and the six characters from 1 on are the
            // name. Text after the bracket is ignored, and a heading without one counts as
            // unknown.
            const auto found = close == std::string_view::npos
                                   ? ClassNameTable().end()
                                   : ClassNameTable().find(line.substr(1, close - 1));
            // An unknown heading closes the section before it; otherwise its words would be
            // entered under the previous class.
            mask = found == ClassNameTable().end() ? 0 : found->second;
            if (!mask)
                ++passedOver;
            continue;
        }
        size_t at = 0;
        while (at < line.size())
        {
            const size_t start = line.find_first_not_of(" \t\r", at);
            if (start == std::string_view::npos)
                break;
            size_t end = line.find_first_of(" \t\r", start);
            if (end == std::string_view::npos)
                end = line.size();
            // Set before the word is tested, so that the continue below can't meet the same word
            // again.
            at = end;
            const std::string_view word = line.substr(start, end - start);
            // The length is measured in UTF-8 bytes here, so a word with accented letters reaches
            // the limit with fewer characters.
            if (!mask || word.size() > kMaxKnownWordLength)
            {
                ++passedOver;
                continue;
            }
            // The bits are added up, so a word listed in several sections carries all their
            // classes.
            table[ToLowerAscii(Utf8ToOs(utfstring(word)))] |= mask;
        }
    }
    if (skipped)
        *skipped = passedOver;
    return table;
}

bool LoadKnownWordFile(const OsString& path)
{
    // Opened as binary, so that the bytes reach the parser unchanged; it deals with carriage
    // returns itself.
    std::ifstream in(OsToUtf8(path), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    const std::map<OsString, uint32_t> table = ParseKnownWords(text.str());
    // The old table is replaced only after the new text has been read and parsed; a file that
    // can't be opened leaves it as it was.
    KnownWordTable() = CWordMap<uint32_t>(table.begin(), table.end());
    return true;
}

void CTextAnalysis::GetClassificationNames(uint32_t kind)
{
    const int32_t total = m_rawTokens;
    // Without tokens there is nothing to compare the counts with, and the names are left as they
    // stand.
    if (total == 0)
        return;
    m_classNames.clear();
    // The counts of the tokens of each class, in one pass over the table.
    int64_t sums[32] = {};
    // Clearing the lowest set bit each time visits each class of the word once: mask 10 (binary
    // 1010) adds the count to sums[1], then to sums[3]. A word of two classes thus counts in both.
    for (const auto& [word, entry] : m_wordTable)
        for (uint32_t mask = entry.mask; mask != 0; mask &= mask - 1)
            sums[std::countr_zero(mask)] += entry.count;
    // The argument must have exactly one bit set: of several only the lowest would be counted, and
    // 0 would index past the array.
    const auto count = [&sums](uint32_t bit) { return sums[std::countr_zero(bit)]; };
    const double all = total;
    const int64_t filler = count(TextClass::Filler);
    // Half the tokens are enough in a short text, 11 in a long one: 10 tokens need 5 fillers, 30
    // tokens need 11 rather than 15.
    if (filler >= 0.5 * all || filler >= 11)
        m_classNames += "lorem-ipsum ";
    if (count(TextClass::WebAddress) >= 1)
        m_classNames += "url ";
    if (count(TextClass::FileName) >= 1)
        m_classNames += "filename ";
    if (count(TextClass::Identifier) >= 1)
        m_classNames += "identifier ";
    // One foreign word is not enough; it takes two, be they the same word twice.
    if (count(TextClass::ForeignWord) >= 2)
        m_classNames += "foreign ";
    if (count(TextClass::NewWindow) >= 1)
        m_classNames += "new-window ";
    if (count(TextClass::Word) >= 1)
        m_classNames += "word ";

    bool ambiguous = false;
    int64_t generic = 0;
    // A sum over several classes, so a token that has two of them is counted twice and the sum can
    // exceed the number of tokens.
    int64_t placeholder = 0;
    // The share of placeholder tokens that a text needs: 10 tokens need a count of 10, as 9 is
    // below 9.5, and 30 tokens need 29.
    double ratio = 0.95;
    // Two or more plain numbers keep a page title, title attribute or alt text from being called a
    // placeholder at all.
    const bool fewNumbers = count(TextClass::PlainNumber) <= 1;
    switch (kind)
    {
    case TextKind::Link:
    case TextKind::AccessibleName:
    {
        const int64_t unclear = count(TextClass::AmbiguousLink);
        // Each token must be unclear; one telling word clears the link.
        ambiguous = unclear > 0 && unclear >= total;
        generic = count(TextClass::GenericLink);
        placeholder = count(TextClass::PlaceholderLink) + count(TextClass::Placeholder) + filler;
        break;
    }
    case TextKind::Heading:
        placeholder = count(TextClass::PlaceholderHeading) + count(TextClass::Placeholder) + filler;
        break;
    case TextKind::TableHeader:
        // Table headers get no placeholder count, so they are never named placeholder, whatever
        // their words.
        generic = count(TextClass::GenericTableHeader);
        break;
    case TextKind::Control:
        generic = count(TextClass::GenericControl);
        placeholder = count(TextClass::PlaceholderControl) + filler;
        // A single token of at most two characters does not count as a general placeholder on a
        // control; the control's own class and filler words still do.
        if (m_characters > 2 || m_rawTokens > 1)
            placeholder += count(TextClass::Placeholder);
        break;
    case TextKind::Image:
        // An address or file name describes no image, so here it counts as a placeholder: a lone
        // token classed as FileName reaches 1 of 1 and gives both "filename" and "placeholder".
        placeholder = count(TextClass::PlaceholderImage) + count(TextClass::Placeholder) +
                      count(TextClass::WebAddress) + count(TextClass::FileName) + filler;
        break;
    case TextKind::Title:
        if (fewNumbers)
            placeholder = count(TextClass::PlaceholderPageTitle) + count(TextClass::Placeholder) +
                          count(TextClass::WebAddress) + count(TextClass::FileName) +
                          count(TextClass::PlainNumber) + filler;
        break;
    case TextKind::TitleAttribute:
    case TextKind::AltAttribute:
        generic = count(TextClass::GenericAltTitle);
        if (fewNumbers)
            placeholder = count(TextClass::PlaceholderAltTitle) + count(TextClass::Placeholder) +
                          count(TextClass::WebAddress) + count(TextClass::FileName) +
                          count(TextClass::Identifier) + count(TextClass::PlainNumber) + filler;
        break;
    default:
        placeholder = count(TextClass::Placeholder) + filler;
        // Kinds without a case of their own need a smaller share: of 10 tokens 8 are enough, as
        // the limit is 7.5.
        ratio = 0.75;
        break;
    }
    if (ambiguous)
        m_classNames += "ambiguous ";
    // Generic needs a count as large as the whole text, with no tolerance as for placeholders.
    if (generic > 0 && generic >= total)
        m_classNames += "generic ";
    if (placeholder > 0 && static_cast<double>(placeholder) >= ratio * all)
        m_classNames += "placeholder ";
}

void CTextAnalysis::RecordToken(const wchar_t* token, size_t length, bool properNoun, uint32_t mask,
                                const OsString& language)
{
    OsString word;
    RecordToken(token, length, properNoun, mask, language, word);
}

void CTextAnalysis::RecordToken(const wchar_t* token, size_t length, bool properNoun, uint32_t mask,
                                const OsString& language, OsString& word)
{
    // Must come before the lowering below, as the French patterns have capitals.
    NormaliseWordInto(token, length, language, word);
    bool hasLowerLetter = false;
    for (wchar_t& c : word)
    {
        // Noted from the letter as written, before it is lowered. Only ASCII letters are lowered;
        // accented capitals stay as they are.
        hasLowerLetter = hasLowerLetter || (c >= L'a' && c <= L'z');
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    // A class given by the caller is final, and none of the tables is asked.
    uint32_t recorded = mask;
    if (recorded == 0)
    {
        // The list comes before the proper noun test, so a listed word keeps its classes even when
        // it is taken for a name.
        if (const uint32_t known = LookUpKnownWord(word))
            recorded = known;
        else if (properNoun)
            recorded = TextClass::Word;
        else
        {
            recorded = TextClass::Word;
            // Words all in capitals are left out, as they may be abbreviations: on an English page
            // "ist" is foreign but "IST" is an ordinary word, if neither is a known word. Without
            // a current language no word can be foreign.
            if (hasLowerLetter && !language.empty())
            {
                const char* stopLanguage = LookUpStopWordLanguage(word);
                // A stop word of the current language itself is an ordinary word: "und" is foreign
                // on an English page, not on a German one.
                if (stopLanguage && !IsLanguageCode(language, stopLanguage))
                    recorded = TextClass::ForeignWord;
            }
        }
    }
    // One hashing of the word finds its entry or makes it.
    const auto entry = m_wordTable.try_emplace(word).first;
    // A new entry starts at 0, so the first token makes it 1.
    ++entry->second.count;
    // The mask is replaced, not merged, so the class of a word's latest token stands for its whole
    // count.
    entry->second.mask = recorded;
}
