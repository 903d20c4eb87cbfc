// Encoding names for the charset labels of response headers and pages. The
// labels are looked up in the engine's one label table (text conversion), so
// a header record names the encoding that its page text is decoded with.
#include "Foundation/Text/TextConversion.h"
#include "WebAccess/Http/PageHeaders.h"

namespace
{

// The Encoding Standard's name of each encoding code, in lower case.
const char* EncodingName(int code)
{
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
    case kEncodingReplacement:
        return "replacement";
    case kEncodingUserDefined:
        return "x-user-defined";
    default:
        return nullptr;
    }
}

} // namespace

utfstring CharsetNameOfLabel(std::string_view label)
{
    utfstring lowered(label);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // The label table takes terminated text; a label holding a zero byte is
    // no label of it.
    if (lowered.find('\0') != utfstring::npos)
        return lowered;
    if (const char* name = EncodingName(LookupEncodingLabel(lowered.c_str(), nullptr)))
        return name;
    return lowered;
}
