// libFuzzer target for the text analysis of a page: arbitrary bytes become
// a stream of element events and text (bytes below 0x08 open an element of
// a code chosen by the next byte or close one; the rest is UTF-8 text, read
// leniently), with language declarations and attribute texts among them.
// The tokeniser, classification, hash, frequencies and scores must end in
// time linear in the text and never crash or trip a sanitizer. The same
// bytes are also read as a known-word list.
#include "Checking/TextAnalysis.h"
#include "Checking/TextClassification.h"
#include "Foundation/Text/TextConversion.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{

const uint32_t kCodes[] = {0,     0x101, 0x200, 0x201, 0x301, 0x401, 0x501, 0x601,
                           0x701, 0x801, 0x901, 0xA00, 0xB00, 0xC00, 0xD00, 0xE01};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ParseKnownWords(bytes);

    CTextAnalysis page;
    page.SetDefaultLanguage("en");
    size_t depth = 0;
    std::string text;
    const auto flush = [&]
    {
        if (!text.empty())
            page.AppendText(Utf8ToOs(text));
        text.clear();
    };
    for (size_t i = 0; i < size; ++i)
    {
        const uint8_t b = data[i];
        if (b >= 0x08 || i + 1 >= size)
        {
            text += static_cast<char>(b);
            continue;
        }
        flush();
        const uint8_t arg = data[++i];
        switch (b)
        {
        case 0:
        case 1:
            if (depth < 500)
            {
                page.StartElement(i, kCodes[arg % 16]);
                ++depth;
            }
            break;
        case 2:
            if (depth > 0)
            {
                page.EndElement();
                --depth;
            }
            break;
        case 3:
            page.SetLanguage(arg % 2 ? "de" : "en-GB");
            break;
        case 4:
            page.AnalyseAttribute(Utf8ToOs(std::string(bytes.substr(i + 1, arg))), i, kCodes[arg % 16]);
            break;
        default:
            text += static_cast<char>(arg);
            break;
        }
    }
    flush();
    while (depth-- > 0)
        page.EndElement();
    page.GetMostFrequentWords(4);
    page.FleschReadingEase();
    page.GunningFog();
    return 0;
}
