// Encoding names for the charset labels of response headers and pages. The
// labels are looked up in the engine's one label table (text conversion), so
// a header record names the encoding that its page text is decoded with.
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"
#include "WebAccess/Http/PageHeaders.h"

utfstring CharsetNameOfLabel(std::string_view label)
{
    const utfstring lowered = ToLowerAscii(label);
    // The label table takes terminated text; a label holding a zero byte is
    // no label of it.
    if (lowered.find('\0') != utfstring::npos)
        return lowered;
    if (const char* name = EncodingNameOf(LookupEncodingLabel(lowered.c_str(), nullptr)))
        return name;
    return lowered;
}
