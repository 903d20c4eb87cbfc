// The table of character-set labels that pages declare, and the converter
// that each encoding is decoded with.
#include "Foundation/Text/TextConversion.h"

#include "Foundation/Text/AsciiCase.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{

// One encoding with the labels that select it. Adjacent literals are joined by the compiler, so a
// row broken over several lines needs a space at each break, or two labels fuse into one. Labels
// must be written in lower case, since LookupEncodingLabel lowers the label it is asked for but
// not the ones stored here.
struct LabelGroup
{
    // A code without a case in CodePageToIconvName gets "ISO8859-1" there, and one without a case
    // in EncodingNameOf gets null, so adding an encoding means looking at all three places.
    int code;
    const char* labels; // space-separated
};

// Labels of the WHATWG Encoding Standard, plus "utf-32be" and "utf-32le".
constexpr LabelGroup kLabelGroups[] = {
    {kEncodingIbm866, "866 cp866 csibm866 ibm866"},
    {kEncodingIso8859_8I, "csiso88598i iso-8859-8-i logical"},
    {kEncodingKoi8U, "koi8-ru koi8-u"},
    {kEncodingMacintosh, "csmacintosh mac macintosh x-mac-roman"},
    {kEncodingWindows1250, "cp1250 windows-1250 x-cp1250"},
    {kEncodingWindows1251, "cp1251 windows-1251 x-cp1251"},
    {kEncodingWindows1253, "cp1253 windows-1253 x-cp1253"},
    {kEncodingWindows1254, "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 "
                           "iso_8859-9:1989 l5 latin5 windows-1254 x-cp1254"},
    {kEncodingWindows1255, "cp1255 windows-1255 x-cp1255"},
    {kEncodingWindows1256, "cp1256 windows-1256 x-cp1256"},
    {kEncodingWindows1257, "cp1257 windows-1257 x-cp1257"},
    {kEncodingWindows1258, "cp1258 windows-1258 x-cp1258"},
    {kEncodingMacCyrillic, "x-mac-cyrillic x-mac-ukrainian"},
    {kEncodingGb18030, "gb18030"},
    {kEncodingIso2022Jp, "csiso2022jp iso-2022-jp"},
    {kEncodingReplacement, "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {kEncodingUserDefined, "x-user-defined"},
    {kEncodingUtf8, "unicode-1-1-utf-8 utf-8 utf8"},
    {kEncodingUtf16BE, "utf-16be"},
    {kEncodingUtf16LE, "utf-16 utf-16le"},
    {kEncodingUtf32BE, "utf-32be"},
    {kEncodingUtf32LE, "utf-32le"},
    {kEncodingWindows1252, "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 "
                           "iso8859-1 iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 "
                           "x-cp1252"},
    {kEncodingIso8859_2, "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 "
                         "latin2"},
    {kEncodingIso8859_3, "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 "
                         "latin3"},
    {kEncodingIso8859_4, "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 "
                         "latin4"},
    {kEncodingIso8859_5, "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
                         "iso_8859-5:1988"},
    {kEncodingIso8859_6,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 "
     "iso-8859-6-e iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {kEncodingIso8859_7, "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 "
                         "iso88597 iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {kEncodingIso8859_8, "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 "
                         "iso88598 iso_8859-8 iso_8859-8:1988 visual"},
    {kEncodingIso8859_10, "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {kEncodingWindows874, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {kEncodingIso8859_13, "iso-8859-13 iso8859-13 iso885913"},
    {kEncodingIso8859_14, "iso-8859-14 iso8859-14 iso885914"},
    {kEncodingIso8859_15, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {kEncodingIso8859_16, "iso-8859-16"},
    {kEncodingKoi8R, "cskoi8r koi koi8 koi8-r koi8_r"},
    {kEncodingShiftJis, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {kEncodingEucJp, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {kEncodingEucKr, "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
                     "ksc_5601 windows-949"},
    {kEncodingGbk, "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {kEncodingBig5, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
};

using LabelTable = std::map<std::string, int>;

// Splits the row at its spaces. From "koi8-ru koi8-u" it takes 7 characters, skips the space,
// takes 6 more and stops at the terminator. A row must not begin with a space, which would enter
// an empty label.
void AddLabels(LabelTable& table, const LabelGroup& group)
{
    const char* p = group.labels;
    while (*p)
    {
        const char* space = std::strchr(p, ' ');
        // The last label has no space after it and runs to the terminator.
        const size_t len = space ? static_cast<size_t>(space - p) : std::strlen(p);
        // emplace leaves an existing entry alone, so a label listed in two groups would belong to
        // the earlier one.
        table.emplace(std::string(p, len), group.code);
        p += len;
        // Skips whole runs, so that doubled or trailing spaces add no empty label.
        while (*p == ' ')
            ++p;
    }
}

const LabelTable& EncodingLabelTable()
{
    // Built once on first use; a throw while building leaves the flag unset
    // for a later attempt.
    static std::once_flag once;
    static LabelTable table;
    // Threads that arrive during the build wait here. Afterwards the table is only read, so
    // callers can use the returned reference without a lock.
    std::call_once(once,
                   []
                   {
                       try
                       {
                           for (const LabelGroup& group : kLabelGroups)
                               AddLabels(table, group);
                       }
                       catch (...)
                       {
                           table.clear(); // the next caller builds it again
                           // Passed on so that call_once doesn't count the build as done, and so
                           // that the caller learns of the failure instead of searching an empty
                           // table.
                           throw;
                       }
                   });
    return table;
}

} // namespace

size_t EncodingLabelCount()
{
    // Counts distinct labels, not encodings, and builds the table if no lookup has done so yet.
    return EncodingLabelTable().size();
}

// Get an encoding (https://encoding.spec.whatwg.org/#concept-encoding-get): the label, ASCII-lowered, in
// the table of labels.
// Departures: the label is taken as given (callers pass it without the
// surrounding white space the standard strips); an unknown label with a text
// falls back on UTF-8 when the text is valid UTF-8, else on windows-1252.
int LookupEncodingLabel(const char* label, const char* text)
{
    // A null label is looked up as an empty one, which no group lists, so the text alone then
    // decides.
    const std::string lowered = ToLowerAscii(label ? label : "");
    // Answered before the table is touched, so this label never causes the build. The table lists
    // it too, with the same result.
    if (lowered == "utf-8")
        return kEncodingUtf8;
    const LabelTable& table = EncodingLabelTable();
    // A listed label is final: the text is not checked against it, even if its bytes don't fit
    // that encoding.
    if (const auto it = table.find(lowered); it != table.end())
        return it->second;
    // Without a text there is nothing to judge by, and the caller is told that the label is
    // unknown.
    if (!text)
        return kEncodingNone;
    // A text ending in the single byte 0xE9, as "café" does in windows-1252, is not valid UTF-8
    // and takes the second branch.
    return IsValidUtf8(text) ? kEncodingUtf8 : kEncodingWindows1252;
}

const char* CodePageToIconvName(int code)
{
    // These are converter names for iconv, not the names of the standard: one code is "CP1252"
    // here and "windows-1252" in EncodingNameOf, so neither function can stand in for the other.
    // The result is a string literal and never null.
    switch (code)
    {
    // No label group has this code: "ascii" and "us-ascii" lead to windows-1252, so
    // LookupEncodingLabel doesn't give it for them.
    case kEncodingUsAscii:
        return "US-ASCII";
    case kEncodingUtf8:
        return "UTF-8";
    // The byte order is part of the name, so the converter doesn't have to work it out from a byte
    // order mark.
    case kEncodingUtf16BE:
        return "UTF-16BE";
    case kEncodingUtf16LE:
        return "UTF-16LE";
    case kEncodingUtf32BE:
        return "UTF-32BE";
    case kEncodingUtf32LE:
        return "UTF-32LE";
    // Pages labelled iso-8859-1 or latin1 arrive here too. The two sets differ in 0x80 to 0x9F,
    // where CP1252 has printable characters such as the euro sign at 0x80.
    case kEncodingWindows1252:
        return "CP1252";
    case kEncodingIso8859_2:
        return "ISO8859-2";
    case kEncodingIso8859_3:
        return "ISO8859-3";
    case kEncodingIso8859_4:
        return "ISO8859-4";
    case kEncodingIso8859_5:
        return "ISO8859-5";
    case kEncodingIso8859_6:
        return "ISO8859-6";
    case kEncodingIso8859_7:
        return "ISO8859-7";
    case kEncodingIso8859_8:
        return "ISO8859-8";
    case kEncodingIso8859_10:
        return "ISO8859-10";
    case kEncodingWindows874:
        return "ISO8859-11";
    case kEncodingIso8859_13:
        return "ISO8859-13";
    case kEncodingIso8859_14:
        return "ISO8859-14";
    case kEncodingIso8859_15:
        return "ISO8859-15";
    case kEncodingIso8859_16:
        return "ISO8859-16";
    case kEncodingKoi8R:
        return "KOI8-R";
    // CP932 is the Microsoft form of Shift_JIS, in keeping with the labels ms932 and windows-31j
    // that share this code.
    case kEncodingShiftJis:
        return "CP932";
    case kEncodingEucJp:
        return "EUC-JP";
    case kEncodingEucKr:
        return "EUC-KR";
    case kEncodingGbk:
        return "GB2312";
    case kEncodingBig5:
        return "BIG-5";
    case kEncodingIbm866:
        return "IBM866";
    // Same converter as kEncodingIso8859_8: the bytes stand for the same characters, and only the
    // order in which the text is stored, logical or visual, differs.
    case kEncodingIso8859_8I:
        return "ISO8859-8";
    case kEncodingKoi8U:
        return "KOI8-U";
    case kEncodingMacintosh:
        return "MACINTOSH";
    case kEncodingWindows1250:
        return "CP1250";
    case kEncodingWindows1251:
        return "CP1251";
    case kEncodingWindows1253:
        return "CP1253";
    case kEncodingWindows1254:
        return "CP1254";
    case kEncodingWindows1255:
        return "CP1255";
    case kEncodingWindows1256:
        return "CP1256";
    case kEncodingWindows1257:
        return "CP1257";
    case kEncodingWindows1258:
        return "CP1258";
    case kEncodingMacCyrillic:
        return "MAC-CYRILLIC";
    case kEncodingGb18030:
        return "GB18030";
    case kEncodingIso2022Jp:
        return "ISO-2022-JP";
    // No case above returns this name, so it means that the code had none. kEncodingReplacement
    // and kEncodingUserDefined end here as well, although EncodingNameOf knows them.
    default:
        return "ISO8859-1";
    }
}

// The name of each encoding, in lower case (https://encoding.spec.whatwg.org/#names-and-labels).
const char* EncodingNameOf(int code)
{
    // Each name returned here is also a label in kLabelGroups under the same code, so
    // LookupEncodingLabel turns it back into the code it came from. Keep that true when adding a
    // case.
    switch (code)
    {
    case kEncodingUtf8:
        return "utf-8";
    case kEncodingUtf16BE:
        return "utf-16be";
    case kEncodingUtf16LE:
        return "utf-16le";
    case kEncodingUtf32BE:
        return "utf-32be";
    case kEncodingUtf32LE:
        return "utf-32le";
    // Also the name for a page that declares iso-8859-1 or us-ascii, so it can differ from the
    // label in the page.
    case kEncodingWindows1252:
        return "windows-1252";
    case kEncodingIso8859_2:
        return "iso-8859-2";
    case kEncodingIso8859_3:
        return "iso-8859-3";
    case kEncodingIso8859_4:
        return "iso-8859-4";
    case kEncodingIso8859_5:
        return "iso-8859-5";
    case kEncodingIso8859_6:
        return "iso-8859-6";
    case kEncodingIso8859_7:
        return "iso-8859-7";
    case kEncodingIso8859_8:
        return "iso-8859-8";
    // Kept apart from iso-8859-8 here, though both share a converter, so the name still tells
    // logical from visual order.
    case kEncodingIso8859_8I:
        return "iso-8859-8-i";
    case kEncodingIso8859_10:
        return "iso-8859-10";
    case kEncodingWindows874:
        return "windows-874";
    case kEncodingIso8859_13:
        return "iso-8859-13";
    case kEncodingIso8859_14:
        return "iso-8859-14";
    case kEncodingIso8859_15:
        return "iso-8859-15";
    case kEncodingIso8859_16:
        return "iso-8859-16";
    case kEncodingKoi8R:
        return "koi8-r";
    case kEncodingKoi8U:
        return "koi8-u";
    case kEncodingShiftJis:
        return "shift_jis";
    case kEncodingEucJp:
        return "euc-jp";
    case kEncodingEucKr:
        return "euc-kr";
    // The label gb2312 belongs to this code, so such a page is named gbk.
    case kEncodingGbk:
        return "gbk";
    case kEncodingGb18030:
        return "gb18030";
    case kEncodingBig5:
        return "big5";
    case kEncodingIbm866:
        return "ibm866";
    case kEncodingMacintosh:
        return "macintosh";
    case kEncodingMacCyrillic:
        return "x-mac-cyrillic";
    case kEncodingWindows1250:
        return "windows-1250";
    case kEncodingWindows1251:
        return "windows-1251";
    case kEncodingWindows1253:
        return "windows-1253";
    case kEncodingWindows1254:
        return "windows-1254";
    case kEncodingWindows1255:
        return "windows-1255";
    case kEncodingWindows1256:
        return "windows-1256";
    case kEncodingWindows1257:
        return "windows-1257";
    case kEncodingWindows1258:
        return "windows-1258";
    case kEncodingIso2022Jp:
        return "iso-2022-jp";
    // Unlike labels such as hz-gb-2312 and iso-2022-kr share this code, so the name doesn't tell
    // which of them the page declared.
    case kEncodingReplacement:
        return "replacement";
    case kEncodingUserDefined:
        return "x-user-defined";
    // Every code in kLabelGroups has a case above; kEncodingUsAscii has none and ends here. Test
    // the result for null before building a string from it.
    default:
        return nullptr;
    }
}
