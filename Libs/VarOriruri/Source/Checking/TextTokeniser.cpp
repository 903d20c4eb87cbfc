// The tokeniser of the text analysis: sentences, special tokens (numbers,
// web and e-mail addresses, handles, dotted names, identifiers, trademarks,
// ellipses) and words with their syllables.
#include "Checking/TextAnalysis.h"
#include "Checking/TextClassification.h"

#include <algorithm>

namespace
{

// The bound of every look-ahead scan over one token.
constexpr size_t kScanLimit = 256;
// IsSpace does not cover this character, so IsFullStop tests for it separately.
constexpr wchar_t kNoBreakSpace = 0x00A0;

// Character classes of the C locale: nothing above U+007F has one.
bool IsAscii(wchar_t c)
{
    // Zero is left out, so a null character inside the text stops the scans that rely on this.
    return c >= 1 && c <= 0x7F;
}
bool IsUpper(wchar_t c)
{
    return c >= L'A' && c <= L'Z';
}
bool IsLower(wchar_t c)
{
    return c >= L'a' && c <= L'z';
}
bool IsLetter(wchar_t c)
{
    return IsUpper(c) || IsLower(c);
}
bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}
bool IsLetterOrDigit(wchar_t c)
{
    return IsLetter(c) || IsDigit(c);
}
bool IsSpace(wchar_t c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}
bool IsPunct(wchar_t c)
{
    // Curly quotation marks and dashes above U+007F are no punctuation here, so they count as part
    // of a word.
    return c > L' ' && c < 0x7F && !IsLetterOrDigit(c);
}
bool IsBracket(wchar_t c)
{
    return c == L'(' || c == L')' || c == L'[' || c == L']' || c == L'{' || c == L'}';
}
bool IsVowel(wchar_t c)
{
    switch (c)
    {
    case L'A':
    case L'E':
    case L'I':
    case L'O':
    case L'U':
    case L'Y':
    case L'a':
    case L'e':
    case L'i':
    case L'o':
    case L'u':
    case L'y':
    case 0x00C4:
    case 0x00D6:
    case 0x00DC:
    case 0x00E4:
    case 0x00F6:
    case 0x00FC:
        return true;
    default:
        return false;
    }
}

// Counts the places where a vowel is followed by a non-vowel, after cutting a final "ed". A vowel
// at the very end adds nothing: "banana" gives 2, "table" 1 and "wanted", read as "want", 1. The
// result is at least 1.
int32_t CountSyllables(const wchar_t* word, size_t length)
{
    size_t m = length;
    if (length >= 2 && (word[length - 2] == L'e' || word[length - 2] == L'E') &&
        (word[length - 1] == L'd' || word[length - 1] == L'D'))
        m -= 2;
    int32_t syllables = 0;
    // Written as i + 1 < m because m may be 0, as for the word "ed", where m - 1 would wrap round.
    for (size_t i = 0; i + 1 < m; ++i)
        if (IsVowel(word[i]) && !IsVowel(word[i + 1]))
        {
            ++syllables;
            ++i;
        }
    return std::max(syllables, 1);
}

// Tallies of the sentence being read; Run adds them to the result once the sentence ends.
struct CSentenceCounts
{
    int32_t syllables = 0;
    int32_t words = 0;
    int32_t complexWords = 0;
    int32_t properNouns = 0;
    int32_t characters = 0;
    int32_t rawTokens = 0;
    int32_t longestWord = 0;
};

// A match of one of the token readers. Length 0 means that the reader did not match, and ReadToken
// then asks the next one.
struct CToken
{
    size_t length = 0;
    uint32_t mask = 0;
};

} // namespace

// One pass over one text; positions are indexes into it.
class CTextAnalysis::Tokeniser
{
public:
    // Text, page and result are held by reference and must outlive the tokeniser. The page lends
    // its language, buffers and word frequencies; the counts and tokens go into the result.
    Tokeniser(const OsString& text, uint32_t kind, CTextAnalysis& page, CTextAnalysis& result)
        : m_text(text), m_n(text.size()), m_kind(kind), m_page(page), m_result(result)
    {
    }

    // Reads sentence by sentence. The mark that ends one is left in place and passed over by
    // SkipSeparators at the start of the next round: "Go on. Stop!" ends its first sentence at
    // index 5, starts the second at 7, and the last round finds only the "!" and adds no sentence.
    void Run()
    {
        size_t i = 0;
        while (i < m_n)
        {
            i = SkipSeparators(i);
            const size_t start = i;
            CSentenceCounts sentence;
            while (!EndsSentence(i))
            {
                const size_t next = ReadToken(i, start, sentence);
                // Guarantees progress. For "$5;" no reader matches, the word is empty and
                // SkipSeparators will not pass a "$" before a digit, so ReadToken returns i
                // itself; without the step the loop would never end.
                i = next > i ? next : i + 1;
            }
            // False only when nothing but separators was left before the end of the text.
            if (i > start)
            {
                m_result.m_syllables += sentence.syllables;
                m_result.m_words += sentence.words;
                m_result.m_complexWords += sentence.complexWords;
                m_result.m_properNouns += sentence.properNouns;
                ++m_result.m_sentences;
                m_result.m_longestWord = std::max(m_result.m_longestWord, sentence.longestWord);
                m_result.m_longestSentence = std::max(m_result.m_longestSentence, sentence.words);
                // The whole text counts as one paragraph, so its length is the number of sentences
                // so far.
                m_result.m_longestParagraph = std::max(m_result.m_longestParagraph, m_result.m_sentences);
            }
            m_result.m_characters += sentence.characters;
            m_result.m_rawTokens += sentence.rawTokens;
        }
    }

private:
    // Gives 0 past the end, so look-ahead by one character needs no bounds check.
    wchar_t At(size_t i) const { return i < m_n ? m_text[i] : 0; }

    // Punctuation and white space up to '#', '-', '@' or anything else. A
    // '$' or '+' before a digit begins a number and is not passed over.
    size_t SkipSeparators(size_t i) const
    {
        while (i < m_n && (IsPunct(m_text[i]) || IsSpace(m_text[i])) && m_text[i] != L'#' &&
               m_text[i] != L'-' && m_text[i] != L'@' &&
               !((m_text[i] == L'$' || m_text[i] == L'+') && IsDigit(At(i + 1))))
            ++i;
        return i;
    }

    // A '.' before the end, a no-break space or white space.
    bool IsFullStop(size_t i) const
    {
        // The character after the period decides, so the periods in "3.14" or "example.com" do not
        // end a sentence.
        return m_text[i] == L'.' &&
               (i + 1 == m_n || m_text[i + 1] == kNoBreakSpace || IsSpace(m_text[i + 1]));
    }
    // A '!' or '?' not doubled.
    bool IsSingleMark(size_t i) const
    {
        return (m_text[i] == L'!' || m_text[i] == L'?') && At(i + 1) != m_text[i];
    }
    // The end test must come first, as the other two read m_text[i] unchecked.
    bool EndsSentence(size_t i) const { return i >= m_n || IsFullStop(i) || IsSingleMark(i); }

    size_t ReadToken(size_t i, size_t sentenceStart, CSentenceCounts& sentence)
    {
        CToken token = CodeSpan(i);
        if (!token.length)
            token = Number(i);
        if (!token.length)
            token = WebAddress(i);
        if (!token.length)
            token = EmailAddress(i);
        if (!token.length)
            token = HandleToken(i);
        if (!token.length)
            token = DottedName(i);
        if (!token.length)
            token = IdentifierToken(i);
        if (token.length)
            return RecordSpecial(i, token, sentence);
        return ReadWord(i, sentenceStart, sentence);
    }

    size_t RecordSpecial(size_t i, const CToken& token, CSentenceCounts& sentence)
    {
        // A token in the known-word table is recorded without the class its reader found. Special
        // tokens add to characters and raw tokens but not to words or syllables, so they do not
        // affect the longest word or sentence.
        uint32_t mask = token.mask;
        if (LookUpKnownWord(Lowered(m_text.data() + i, token.length)))
            mask = 0;
        m_result.RecordToken(m_text.data() + i, token.length, false, mask, m_page.m_language, m_page.m_word);
        sentence.characters += static_cast<int32_t>(token.length);
        ++sentence.rawTokens;
        return i + token.length;
    }

    // A title's or meta description's text written between backquotes.
    CToken CodeSpan(size_t i) const
    {
        // The opening backquote is punctuation that SkipSeparators has already passed, so it is
        // looked for just before i.
        if ((m_kind != TextKind::Title && m_kind != TextKind::MetaDescription) || i == 0 ||
            m_text[i - 1] != L'`')
            return {};
        const size_t close = m_text.find(L'`', i);
        if (close == OsString::npos)
            return {};
        // The length takes in the closing backquote: for "`ls -l`" the token starts at 1 and is 6
        // characters long.
        return {close + 1 - i, TextClass::Word};
    }

    // A state machine over the characters from i. "-3.5%" goes through Sign, Integer, Point,
    // Fraction and Suffix and is a DecoratedNumber of length 5; "1,200" stays in Integer and is a
    // PlainNumber. A character that fits no transition rejects the whole token, which then goes to
    // the later readers.
    CToken Number(size_t i) const
    {
        enum class State
        {
            Start,
            Sign,
            Currency,
            Integer,
            Point,
            Fraction,
            Exponent,
            Suffix
        };
        State state = State::Start;
        bool decorated = false;
        const auto isCurrency = [](wchar_t c) { return c == L'$' || c == 0x00A3 || c == 0x20AC; };
        // Anything above U+007F may be part of a suffix, which admits signs such as the degree
        // sign.
        const auto isSuffixChar = [](wchar_t c) { return c == L'%' || c > 0x7F || IsLetter(c); };
        const size_t end = std::min(m_n, i + kScanLimit);
        for (size_t j = i;; ++j)
        {
            // Set at the top of the next round, before the end-of-text test, so a number whose
            // last character changed the state is still classed correctly. Once set it stays set.
            if (state == State::Sign || state == State::Currency || state == State::Fraction ||
                state == State::Exponent || state == State::Suffix)
                decorated = true;
            // The states in which the text may end. After a lone sign, currency sign or point
            // there is no number yet.
            const bool accepting = state == State::Integer || state == State::Fraction ||
                                   state == State::Exponent || state == State::Suffix;
            if (j >= m_n)
                return accepting
                           ? CToken{j - i, decorated ? TextClass::DecoratedNumber : TextClass::PlainNumber}
                           : CToken{};
            // Tested after the end of the text, so a number that fills the limit exactly and ends
            // the text is still accepted.
            if (j >= end)
                return {};
            const wchar_t c = m_text[j];
            // Counts the closing character c as well: "5 apples" gives length 2, the digit and the
            // space.
            const CToken ending{j + 1 - i, decorated ? TextClass::DecoratedNumber : TextClass::PlainNumber};
            switch (state)
            {
            case State::Start:
                if (c == L'+' || c == L'-')
                    state = State::Sign;
                else if (isCurrency(c))
                    state = State::Currency;
                else if (IsDigit(c))
                    state = State::Integer;
                else
                    return {};
                continue;
            case State::Sign:
            case State::Currency:
                // A currency sign may follow a sign but not the reverse: "-$5" is a number, "$-5"
                // is not.
                if (state == State::Sign && isCurrency(c))
                    state = State::Currency;
                else if (IsDigit(c))
                    state = State::Integer;
                else
                    return {};
                continue;
            case State::Point:
                if (!IsDigit(c))
                    return {};
                state = State::Fraction;
                continue;
            case State::Integer:
                // Commas are accepted between digits without checking the grouping.
                if (IsDigit(c) || c == L',')
                    continue;
                if (c == L'.')
                {
                    state = State::Point;
                    continue;
                }
                // No digit has to follow the "e", so "5em" passes through Exponent to Suffix and
                // is a DecoratedNumber.
                if (c == L'E' || c == L'e')
                {
                    state = State::Exponent;
                    continue;
                }
                if (isSuffixChar(c))
                {
                    state = State::Suffix;
                    continue;
                }
                // A full stop needs no test here, since a period has already led to Point.
                if (IsSpace(c) || IsSingleMark(j))
                    return ending;
                return {};
            case State::Fraction:
            case State::Exponent:
            case State::Suffix:
                // Digits may not follow a suffix: "4x4" is rejected here and taken by
                // IdentifierToken instead.
                if (IsDigit(c) && state != State::Suffix)
                    continue;
                if (state == State::Fraction && (c == L'E' || c == L'e'))
                {
                    state = State::Exponent;
                    continue;
                }
                if (isSuffixChar(c))
                {
                    state = State::Suffix;
                    continue;
                }
                if (IsSpace(c) || c == L',' || IsFullStop(j) || IsSingleMark(j))
                    return ending;
                return {};
            }
        }
    }

    // Matches lower-case prefixes only. The address runs to the first white space, null or
    // non-ASCII character and so keeps punctuation at its end. The scan has no limit, but
    // everything it reads becomes part of the token.
    CToken WebAddress(size_t i) const
    {
        const std::wstring_view rest(m_text.data() + i, m_n - i);
        bool starts = false;
        for (const wchar_t* scheme : {L"http:", L"https:", L"ftp:", L"www."})
            starts = starts || rest.starts_with(scheme);
        if (!starts)
            return {};
        size_t j = i;
        while (j < m_n && !IsSpace(m_text[j]) && m_text[j] != 0 && m_text[j] <= 0x7F)
            ++j;
        return {j - i, TextClass::WebAddress};
    }

    // Takes the whole run of ASCII characters up to white space, provided it holds an "@".
    CToken EmailAddress(size_t i) const
    {
        if (!IsAscii(m_text[i]))
            return {};
        const size_t end = std::min(m_n, i + kScanLimit);
        size_t j = i;
        bool sawAt = false;
        bool clean = true;
        while (j < end && !IsSpace(m_text[j]) && m_text[j] != 0 && m_text[j] <= 0x7F)
        {
            const wchar_t c = m_text[j];
            // Tested before sawAt is updated, so the characters before the first "@" are
            // unrestricted, while one other character after it, such as "/", rejects the token.
            if (sawAt && !(IsLetterOrDigit(c) || c == L'-' || c == L'.' || c == L'@'))
                clean = false;
            sawAt = sawAt || c == L'@';
            ++j;
        }
        if (!sawAt || !clean)
            return {};
        return {j - i, TextClass::EmailAddress};
    }

    CToken HandleToken(size_t i) const
    {
        const auto isHandleChar = [](wchar_t c) { return IsLetterOrDigit(c) || c == L'_'; };
        if ((m_text[i] != L'@' && m_text[i] != L'#') || !isHandleChar(At(i + 1)))
            return {};
        size_t j = i + 1;
        while (j < m_n && isHandleChar(m_text[j]))
            ++j;
        return {j - i, TextClass::Handle};
    }

    // Collects the letters and digits after the last period and looks them up as a suffix. For
    // "report.final.pdf" the suffix grows to ".final", restarts at the second period and ends as
    // ".pdf"; the token counts only if LookUpSuffix knows it.
    CToken DottedName(size_t i) const
    {
        if (!IsAscii(m_text[i]))
            return {};
        const size_t end = std::min(m_n, i + kScanLimit);
        bool hasLetter = false;
        bool open = false;
        bool collected = false;
        OsString suffix;
        size_t j = i;
        for (; j < end && IsAscii(m_text[j]) && !IsSpace(m_text[j]); ++j)
        {
            const wchar_t c = m_text[j];
            hasLetter = hasLetter || IsLetter(c);
            if (!open)
            {
                // A period in first place does not open a suffix, since there is no name before
                // it.
                if (c == L'.' && j > i)
                {
                    open = true;
                    suffix = L".";
                }
                continue;
            }
            if (IsLetterOrDigit(c))
            {
                // Lowered because LookUpSuffix expects lower case.
                suffix += IsUpper(c) ? static_cast<wchar_t>(c - L'A' + L'a') : c;
                collected = true;
                continue;
            }
            if (!IsPunct(c) || !collected)
                continue;
            // Other punctuation, or a period with no letter or digit after it, ends the token
            // before that character. In "notes.txt. Then" the last period stays in the text and
            // can still end the sentence.
            if (c != L'.' || !IsLetterOrDigit(At(j + 1)))
                break;
            // A further period with a letter or digit after it restarts the suffix.
            suffix = L".";
            collected = false;
        }
        // Requiring a letter keeps figures such as "3.14" from being looked up.
        if (!collected || !hasLetter)
            return {};
        const uint32_t mask = LookUpSuffix(suffix);
        if (!mask)
            return {};
        return {j - i, mask};
    }

    // Counts the kinds of characters up to a comma, hyphen, period, slash or white space, and
    // decides from the mixture. Punctuation belongs to the token only when a letter or digit
    // follows, so a closing mark is left out.
    CToken IdentifierToken(size_t i) const
    {
        if (!IsAscii(m_text[i]))
            return {};
        const size_t end = std::min(m_n, i + kScanLimit);
        int upper = 0, lower = 0, digits = 0, brackets = 0, marks = 0;
        size_t j = i;
        for (; j < end && IsAscii(m_text[j]) && !IsSpace(m_text[j]); ++j)
        {
            const wchar_t c = m_text[j];
            if (c == L',' || c == L'-' || c == L'.' || c == L'/')
                break;
            if (IsUpper(c))
                ++upper;
            else if (IsLower(c))
                ++lower;
            else if (IsDigit(c))
                ++digits;
            else if (IsBracket(c))
                ++brackets;
            else if (IsPunct(c) && IsLetterOrDigit(At(j + 1)))
                ++marks;
            else
                break;
        }
        if (j == i)
            return {};
        const wchar_t first = m_text[i];
        // By case: "camelCase" has a capital after a small first letter; "XMLHttp" has four
        // capitals and three small letters; "mp3" mixes letters and digits; "read_me" has a mark
        // inside; "f(x)" has brackets. An ordinary capitalised word such as "Hello" meets none of
        // them.
        const bool identifier =
            (upper >= 1 && lower >= 2 && IsLower(first)) || (upper >= 3 && lower >= 2 && IsUpper(first)) ||
            (upper + lower >= 1 && digits >= 1) || (upper + lower >= 1 && marks >= 1) || brackets >= 1;
        return identifier ? CToken{j - i, TextClass::Identifier} : CToken{};
    }

    // Hyphens join, so "well-known" is one word. An apostrophe belongs to the word only when
    // another word character follows, so the one in "dogs' tails" is left out.
    bool InWordExtent(size_t j) const
    {
        const wchar_t c = m_text[j];
        if (c == L'#' || c == L'-' || c == L'@' || (!IsPunct(c) && !IsSpace(c)))
            return true;
        if (c != L'\'')
            return false;
        const wchar_t next = At(j + 1);
        // The bounds test is needed because At gives 0 past the end, and 0 is neither punctuation
        // nor white space; an apostrophe at the end of the text would otherwise count.
        return j + 1 < m_n &&
               (next == L'#' || next == L'-' || next == L'@' || (!IsPunct(next) && !IsSpace(next)));
    }

    // The fallback when no special token matches. A trademark sign inside the word, or an ellipsis
    // before the next white space, still turns it into a special token that reaches up to and
    // including the sign.
    size_t ReadWord(size_t i, size_t sentenceStart, CSentenceCounts& sentence)
    {
        size_t j = i;
        while (j < m_n && InWordExtent(j))
        {
            if (m_text[j] == 0x00AE || m_text[j] == 0x2122)
                return RecordSpecial(i, {j + 1 - i, TextClass::Trademark}, sentence);
            ++j;
        }
        // Looks beyond the end of the word, so punctuation between the word and the ellipsis does
        // not hide it.
        const size_t searchEnd = std::min(m_n, i + kScanLimit);
        for (size_t k = i + 1; k < searchEnd && !IsSpace(m_text[k]); ++k)
            if (m_text[k] == 0x2026)
                return RecordSpecial(i, {k + 1 - i, TextClass::Ellipsis}, sentence);

        // May be 0 when i stands on punctuation. The characters are counted in any case, but only
        // text beginning with A-Z or a-z counts as a word.
        const size_t length = j - i;
        sentence.characters += static_cast<int32_t>(length);
        if (length > 0 && IsLetter(m_text[i]))
            CountWord(i, length, sentenceStart, sentence);
        // A closing mark must stay in place for Run to see it; skipping separators here would pass
        // over it and merge two sentences.
        if (EndsSentence(j))
            return j;
        return SkipSeparators(j);
    }

    void CountWord(size_t i, size_t length, size_t sentenceStart, CSentenceCounts& sentence)
    {
        const wchar_t* word = m_text.data() + i;
        const int32_t syllables = CountSyllables(word, length);
        ++sentence.words;
        ++sentence.rawTokens;
        sentence.syllables += syllables;
        sentence.longestWord = std::max(sentence.longestWord, static_cast<int32_t>(length));
        const wchar_t before = i > 0 ? m_text[i - 1] : 0;
        // A capital says nothing at the start of a sentence or right after a straight quotation
        // mark, so such words are not taken for proper nouns.
        const bool properNoun = i != sentenceStart && IsUpper(word[0]) && before != L'"' && before != L'\'';
        // A proper noun is never counted as complex, however many syllables it has.
        if (properNoun)
            ++sentence.properNouns;
        else if (syllables >= 3)
            ++sentence.complexWords;
        m_result.RecordToken(word, length, properNoun, 0, m_page.m_language, m_page.m_word);
        const OsString& lowered = Lowered(word, length);
        // An existing entry is left as it is. The iterator is used again after CheckSpelling, so
        // that call must not remove the entry.
        const auto frequency = m_page.m_wordFrequencies.try_emplace(lowered).first;
        // Lowering left a word without capitals as it was: its entry can
        // keep its spelling verdict.
        const bool withoutCapitals = std::equal(word, word + length, lowered.begin());
        m_page.CheckSpelling(word, length, withoutCapitals ? &frequency->second : nullptr);
        // Raised last, so CheckSpelling sees the count without this occurrence.
        ++frequency->second.count;
    }

    // The characters with A-Z lowered, in the page's buffer.
    const OsString& Lowered(const wchar_t* text, size_t length)
    {
        // The buffer is reused for each word, so the returned reference holds its text only until
        // the next call. Only single letters are replaced, so the length stays that of the input,
        // on which the comparison in CountWord relies.
        OsString& lowered = m_page.m_loweredWord;
        lowered.assign(text, length);
        for (wchar_t& c : lowered)
            if (IsUpper(c))
                c = static_cast<wchar_t>(c - L'A' + L'a');
        return lowered;
    }

    const OsString& m_text;
    const size_t m_n;
    const uint32_t m_kind;
    CTextAnalysis& m_page;
    CTextAnalysis& m_result;
};

// Empty text, or text inside an excluded part, gives an empty result and leaves the word
// frequencies untouched. Otherwise the tokeniser fills a fresh result, while word frequencies
// build up in this object across calls.
CTextAnalysis CTextAnalysis::AnalyseText(const OsString& text, uint32_t kind)
{
    CTextAnalysis result;
    if (text.empty() || InsideExcluded())
        return result;
    Tokeniser(text, kind, *this, result).Run();
    result.GetClassificationNames(kind);
    AddInto(result);
    return result;
}
