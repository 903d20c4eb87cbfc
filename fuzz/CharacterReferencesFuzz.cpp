// libFuzzer target for the copy OpenSP reads of a page of HTML's own
// document type: arbitrary bytes have their character references spelled
// out. The copy must come in linear time, at most five bytes for each byte
// of the page, and the columns of a line must map to the page's in the same
// order.
#include "Checking/CharacterReferences.h"
#include "Checking/ColumnMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const bool utf8 = size > 0 && (data[0] & 1) != 0;
    HasHtmlDocType(page);
    CColumnMap columns;
    const std::string copy = SpellOutCharacterReferences(page, utf8, 0, columns);
    if (copy.size() > 5 * page.size())
        std::abort();
    // Columns of the copy's last line map to the page's in the same order.
    int line = 1;
    int column = 0;
    for (const char c : copy)
        if (c == '\n')
        {
            ++line;
            column = 0;
        }
        else
            ++column;
    int previous = 1;
    for (int at = 1; at <= column + 1; ++at)
    {
        const int mapped = columns.PageColumn(line, at);
        if (mapped < previous)
            std::abort();
        previous = mapped;
    }
    return 0;
}
