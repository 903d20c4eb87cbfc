// Feeds arbitrary bytes to the CSV map-data reader as the text of an
// imported file: it must neither crash, hang nor leak; every record it
// gives holds no more text than the input, the reader reaches the end, and
// every field goes through the number tests in two punctuations.
#include "Crawl/CsvImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

void Check(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "CSV reader invariant broken: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CsvNumberFormat plain;
    CsvNumberFormat german;
    german.m_decimalPoint = ",";
    german.m_thousandsSeparator = ".";

    CCsvReader reader(text);
    CsvRecord record;
    size_t records = 0;
    while (reader.NextCsvRecord(record))
    {
        size_t length = 0;
        for (const utfstring& field : record.m_fields)
        {
            length += field.size();
            for (const CsvNumberFormat* format : {&plain, &german})
            {
                Check(NormaliseNumber(field, *format).size() <= field.size(), "normalised number grew");
                if (IsCsvNumber(field, *format))
                    (void)ParseCsvNumber(field, *format);
            }
        }
        Check(length <= size, "a record holds more text than the input");
        // Every record but an empty last one consumes at least one byte.
        Check(++records <= size + 1, "the reader does not reach the end");
    }
    return 0;
}
