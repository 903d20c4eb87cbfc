#pragma once
// CSV map data: columns of numbers attached to the pages of a loaded map.
// Each data row starts with a page address (resolved against the start
// site's home page); its value fields become the page's data XML, which the
// drawn map styles read for their charts:
//
//   <data><cols><col>Visits</col>...</cols><row><val max='250'>10</val>...</row></data>
//
// The column block appears only in a home page's data. The columns named
// "Short_Title" and "Full_Title" also set the page's short title and title.
//
// The file is read as RFC 4180 CSV: fields separated by commas, records by
// line ends (LF, CR LF or CR), quoted fields holding commas, doubled quotes
// and line breaks. Numbers follow the punctuation of the user's locale,
// passed in explicitly: the process's C locale is neither read nor changed.
#include "Platform/StringTypes.h"

#include <sstream>
#include <string>
#include <vector>

// Empty every page's data XML before importing.
inline constexpr int kImportMapDataClear = 2;

// The number punctuation of the data.
struct CsvNumberFormat
{
    utfstring m_decimalPoint = ".";
    utfstring m_thousandsSeparator; // empty: none
    utfstring m_positiveSign;       // may be empty
    utfstring m_negativeSign = "-";

    // The punctuation of the user's locale (LC_ALL, LC_NUMERIC, LC_MONETARY
    // or LANG of the environment); the C locale's when that has none.
    static CsvNumberFormat FromEnvironment();
};

// One column of the file: its name from the header line ("No_Header" for a
// column that only data rows have) and the largest number seen in it.
struct CsvColumn
{
    utfstring m_name;
    double m_max = 0;
};
using CsvColumns = std::vector<CsvColumn>;

// One record of the file.
struct CsvRecord
{
    std::vector<utfstring> m_fields;
    // The record began with "#" (a comment) or held nothing (an empty line).
    bool m_ignored = false;
};

// Reads the records of CSV text one after another.
class CCsvReader
{
public:
    explicit CCsvReader(std::string_view text) : m_text(text) {}
    // The next record; false at the end of the text.
    bool NextCsvRecord(CsvRecord& record);
    void Rewind() { m_at = 0; }

private:
    utfstring NextCsvField(bool& endOfRecord);

    std::string_view m_text;
    size_t m_at = 0;
};

// Imports the CSV file into the pages of the global web and returns the
// number of data rows that matched a page and carried at least one value
// field. A path without ".csv" imports nothing. Throws CReadError when the
// file cannot be read.
int ImportMapData(const OsString& path, int flags);
int ImportMapData(const OsString& path, int flags, const CsvNumberFormat& format);

// The two passes over the file: the first finds each column's largest
// number, the second writes the pages' data.
int ReadCsvFile(const OsString& path, const CsvNumberFormat& format);

// Handles one record in a pass (0 or 1): -1 ends the first pass (a second
// header line); in pass 1, 1 when a data row matched a page and had a value
// field; 0 otherwise.
int ConvertCsvLine(const CsvRecord& record, CsvColumns& columns, int pass, const CsvNumberFormat& format);

// The text without the thousands separators of the format.
utfstring NormaliseNumber(std::string_view text, const CsvNumberFormat& format);
// Whether the field is a number in the format (after leading white space,
// only digits and the format's punctuation).
bool IsCsvNumber(std::string_view text, const CsvNumberFormat& format);
// The number the field begins with (0 when none), thousands separators
// removed.
double ParseCsvNumber(std::string_view text, const CsvNumberFormat& format);

// The text written to a string stream, up to its first NUL byte.
utfstring AppendStreamText(const std::ostringstream& stream);
