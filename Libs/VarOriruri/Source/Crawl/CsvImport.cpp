/*
 * Attaches the values of a CSV file to the pages of the global web as small XML texts.
 * ImportMapData sets the import flag, ReadCsvFile loads the whole text and runs CCsvReader over it
 * twice, and ConvertCsvLine handles one record at a time, taking the web lock for each data row.
 * The first pass only fills the shared column list; the second needs its maxima to write the
 * pages, so the order is fixed.
 */
#include "Crawl/CsvImport.h"

#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Error.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/StringSearch.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/WinPort.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>
#include <locale>
#include <memory>

namespace
{

constexpr const char* kNoHeader = "No_Header";
constexpr const char* kShortTitleColumn = "Short_Title";
constexpr const char* kFullTitleColumn = "Full_Title";

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Sets the web's import flag for the life of the import.
class CImportFlag
{
public:
    CImportFlag() { g_theWeb.m_importInProgress = true; }
    ~CImportFlag() { g_theWeb.m_importInProgress = false; }
    CImportFlag(const CImportFlag&) = delete;
    CImportFlag& operator=(const CImportFlag&) = delete;
};

bool IsLeadingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The file's whole text.
std::string ReadWholeFile(const OsString& path)
{
    FILE* raw = nullptr;
    const int error = OpenFile(&raw, path.c_str(), L"rb");
    if (error != 0 || !raw)
        throw new CReadError(path, error ? error : ENOENT, __FILE__, __LINE__);
    const std::unique_ptr<std::FILE, FileCloser> file(raw);
    std::string text;
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, count);
    // fread returns 0 both at the end of the file and on failure; without this test a half-read
    // file would pass as complete.
    if (std::ferror(file.get()))
        throw new CReadError(path, errno ? errno : EIO, __FILE__, __LINE__);
    return text;
}

utfstring FormatMax(double max)
{
    // The classic locale keeps "." as the decimal point and adds no grouping, whatever the global
    // C++ locale is. The default precision keeps six significant digits: 250 gives "250", 1234567
    // gives "1.23457e+06".
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << max;
    return AppendStreamText(stream);
}

// The value text of a field: a number without its thousands separators, or
// the text escaped.
utfstring ValueText(const utfstring& field, const CsvNumberFormat& format)
{
    const utfstring text = IsCsvNumber(field, format) ? NormaliseNumber(field, format) : field;
    return EscapeXml(text.c_str(), kEscapeXmlUtf8);
}

// The page the data row's address names, resolved against the start site's
// home page.
CPage* FindRowPage(const utfstring& address)
{
    CSite* site = g_theWeb.GetStartSite();
    CPage* home = site ? site->GetHomePage() : nullptr;
    if (!home)
        return nullptr;
    const CLink link(home, address.c_str(), CLink::typeLink);
    return g_theWeb.FindPage(link);
}

utfstring SanitizeUtf8Copy(utfstring text)
{
    SanitizeUtf8(text);
    return text;
}

void ClearDataXml(CPage* page, void*)
{
    page->m_dataXml.clear();
}

} // namespace

CsvNumberFormat CsvNumberFormat::FromEnvironment()
{
    CsvNumberFormat format;
    locale_t locale = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, "", static_cast<locale_t>(nullptr));
    // The monetary category supplies only the signs. When the pair cannot be loaded, the numeric
    // one is tried alone, and the signs then come from the C locale.
    if (!locale)
        locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return format;
    const auto item = [locale](nl_item which) -> utfstring
    {
        const char* text = nl_langinfo_l(which, locale);
        return text ? text : "";
    };
    const utfstring decimalPoint = item(RADIXCHAR);
    if (!decimalPoint.empty())
        format.m_decimalPoint = decimalPoint;
    format.m_thousandsSeparator = item(THOUSEP);
    format.m_positiveSign = item(POSITIVE_SIGN);
    const utfstring negativeSign = item(NEGATIVE_SIGN);
    if (!negativeSign.empty())
        format.m_negativeSign = negativeSign;
    // Must come after the last item call: nl_langinfo_l returns pointers into the locale object,
    // and item has copied their text by now.
    freelocale(locale);
    return format;
}

utfstring AppendStreamText(const std::ostringstream& stream)
{
    utfstring text = stream.str();
    const size_t end = text.find('\0');
    if (end != utfstring::npos)
        text.resize(end);
    return text;
}

utfstring NormaliseNumber(std::string_view text, const CsvNumberFormat& format)
{
    utfstring result(text);
    const utfstring& separator = format.m_thousandsSeparator;
    // An empty separator would be found at once and erase nothing, so the loop below would never
    // end.
    if (separator.empty())
        return result;
    // The search resumes at the erased spot, since the text after it has moved there: with ",",
    // "1,234,567" becomes "1234,567" and then "1234567".
    for (size_t at = result.find(separator); at != utfstring::npos; at = result.find(separator, at))
        result.erase(at, separator.size());
    return result;
}

// Tests which characters occur, not their order: with "-" as the negative sign "1-2" passes, while
// "12%" and "1e5" do not. ValueText strips separators only from fields that pass, so ordinary text
// keeps its commas.
bool IsCsvNumber(std::string_view text, const CsvNumberFormat& format)
{
    size_t at = 0;
    while (at < text.size() && IsLeadingSpace(text[at]))
        ++at;
    if (at == text.size())
        return false;
    const auto first = [](const utfstring& punctuation)
    { return punctuation.empty() ? '\0' : punctuation[0]; };
    const char punctuation[] = {first(format.m_decimalPoint), first(format.m_thousandsSeparator),
                                first(format.m_positiveSign), first(format.m_negativeSign)};
    for (; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c >= '0' && c <= '9')
            continue;
        bool known = false;
        for (const char p : punctuation)
            known = known || (p != '\0' && c == p);
        if (!known)
            return false;
    }
    return true;
}

// With "." as thousands separator and "," as decimal point, "-1.234,5" loses its separator, then
// its sign, is rewritten from "1234,5" to "1234.5" and returns -1234.5. Text after the number is
// ignored, so "12 km" gives 12.
double ParseCsvNumber(std::string_view text, const CsvNumberFormat& format)
{
    const utfstring normalised = NormaliseNumber(text, format);
    std::string_view rest(normalised);
    while (!rest.empty() && (IsLeadingSpace(rest.front()) || rest.front() == '\v'))
        rest.remove_prefix(1);
    bool negative = false;
    // from_chars accepts no plus sign, so signs are taken off here. The format's own sign goes
    // first and is compared whole, as it may be several bytes long.
    if (!format.m_negativeSign.empty() &&
        rest.substr(0, format.m_negativeSign.size()) == format.m_negativeSign)
    {
        negative = true;
        rest.remove_prefix(format.m_negativeSign.size());
    }
    else if (!rest.empty() && rest.front() == '-')
    {
        negative = true;
        rest.remove_prefix(1);
    }
    else if (!format.m_positiveSign.empty() &&
             rest.substr(0, format.m_positiveSign.size()) == format.m_positiveSign)
        rest.remove_prefix(format.m_positiveSign.size());
    else if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);

    // The number in the classic form: the format's decimal point becomes
    // ".", and a "." that is not the decimal point ends the number.
    std::string classic;
    classic.reserve(rest.size());
    const utfstring& point = format.m_decimalPoint;
    for (size_t at = 0; at < rest.size();)
    {
        if (!point.empty() && rest.compare(at, point.size(), point) == 0)
        {
            classic += '.';
            at += point.size();
            continue;
        }
        if (rest[at] == '.')
            break;
        classic += rest[at++];
    }
    double value = 0;
    const auto [end, error] = std::from_chars(classic.data(), classic.data() + classic.size(), value);
    (void)end;
    // from_chars also reads "inf" and "nan"; these, like overflow and fields without a number,
    // give 0 and so never raise a column's maximum.
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

// Fields: leading spaces and tabs are passed over; a field that then starts
// with a double quote runs to the next lone double quote, holding commas and
// line breaks, with each doubled quote standing for one (anything between
// the closing quote and the next comma is dropped); any other field runs to
// the next comma or line end, trailing blanks included.
utfstring CCsvReader::NextCsvField(bool& endOfRecord)
{
    // The input "a""b" x,c gives a"b for this call: the doubled quote adds one, the next lone
    // quote ends the quoted part, and the rest is skipped up to the comma. A quote that is never
    // closed takes in the remaining text.
    utfstring field;
    endOfRecord = false;
    while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t'))
        ++m_at;
    bool quoted = m_at < m_text.size() && m_text[m_at] == '"';
    if (quoted)
    {
        ++m_at;
        while (m_at < m_text.size())
        {
            const char c = m_text[m_at++];
            if (c != '"')
                field += c;
            else if (m_at < m_text.size() && m_text[m_at] == '"')
            {
                field += '"';
                ++m_at;
            }
            else
                break;
        }
    }
    while (m_at < m_text.size())
    {
        const char c = m_text[m_at];
        if (c == ',')
        {
            ++m_at;
            return field;
        }
        if (c == '\n' || c == '\r')
        {
            ++m_at;
            if (c == '\r' && m_at < m_text.size() && m_text[m_at] == '\n')
                ++m_at;
            endOfRecord = true;
            return field;
        }
        if (!quoted)
            field += c;
        ++m_at;
    }
    // The end of the text also ends the record. Text ending in "a," gives two fields, "a" and an
    // empty one.
    endOfRecord = true;
    return field;
}

bool CCsvReader::NextCsvRecord(CsvRecord& record)
{
    record.m_fields.clear();
    record.m_ignored = false;
    if (m_at >= m_text.size())
        return false;
    const char first = m_text[m_at];
    if (first == '#' || first == '\n' || first == '\r')
    {
        // A comment or an empty line: passed over to its line end, quotes
        // and all.
        record.m_ignored = true;
        while (m_at < m_text.size() && m_text[m_at] != '\n' && m_text[m_at] != '\r')
            ++m_at;
        if (m_at < m_text.size() && m_text[m_at++] == '\r' && m_at < m_text.size() && m_text[m_at] == '\n')
            ++m_at;
        return true;
    }
    bool endOfRecord = false;
    while (!endOfRecord)
        record.m_fields.push_back(NextCsvField(endOfRecord));
    return true;
}

int ConvertCsvLine(const CsvRecord& record, CsvColumns& columns, int pass, const CsvNumberFormat& format)
{
    const std::vector<utfstring>& fields = record.m_fields;
    // Comments, empty lines and lines without a first field.
    if (record.m_ignored || fields.empty() || fields[0].empty())
        return 0;
    const utfstring& address = fields[0];
    const bool dataRow = address[0] == '/' || StartsWithNoCase(address, "http");
    if (!dataRow)
    {
        if (pass != 0)
            return 0;
        if (!columns.empty())
            return -1; // a second header line ends the first pass
        for (const utfstring& name : fields)
            columns.push_back({name, 0});
        return 0;
    }

    CCriticalSectionLock hold(g_theWeb.GetLock());
    CPage* page = FindRowPage(address);
    // A row without a page is dropped in both passes, so its numbers do not count towards any
    // maximum.
    if (!page)
        return 0;

    utfstring data = "<data>";
    if (page->m_link && page->m_link->m_dest == CLink::destHome)
    {
        data += "<cols>";
        for (size_t i = 1; i < columns.size(); ++i)
            data += "<col>" + EscapeXml(columns[i].m_name.c_str(), kEscapeXmlUtf8) + "</col>";
        data += "</cols>";
    }
    data += "<row>";
    bool carriesData = false;
    for (size_t i = 1; i < fields.size(); ++i)
    {
        const utfstring& field = fields[i];
        // A row may be longer than the header: with three columns and four fields, i = 3 adds one
        // column. With no columns yet, i = 1 adds two, and the address column stays unnamed.
        if (columns.size() <= i)
        {
            columns.resize(i + 1);
            columns[i].m_name = kNoHeader;
        }
        CsvColumn& column = columns[i];
        if (pass == 0)
        {
            // Maxima start at 0, so "10", "250" and "-3" give 250, and a column of negative
            // numbers stays at 0.
            const double value = ParseCsvNumber(field, format);
            if (value > column.m_max)
                column.m_max = value;
            continue;
        }
        // Title columns still get a val element, which keeps the values in step with the columns,
        // but alone they do not make the row carry data.
        if (column.m_name == kShortTitleColumn)
            page->SetShortTitle(SanitizeUtf8Copy(field));
        else if (column.m_name == kFullTitleColumn)
            page->SetTitle(SanitizeUtf8Copy(field).c_str());
        else
            carriesData = true;
        data += "<val max='" + FormatMax(column.m_max) + "'>" + ValueText(field, format) + "</val>";
    }
    data += "</row></data>";
    if (pass == 0)
        return 0;
    // The first row with data for a page wins, and data kept from an earlier import also blocks
    // the write unless kImportMapDataClear emptied it. Titles have no such test, so the last row
    // sets them.
    if (carriesData && page->m_dataXml.empty())
        page->m_dataXml = data;
    return fields.size() > 1 ? 1 : 0;
}

int ReadCsvFile(const OsString& path, const CsvNumberFormat& format)
{
    // The reader holds only a view, so this string must outlive it.
    const std::string text = ReadWholeFile(path);
    CCsvReader reader(text);
    CsvColumns columns;
    CsvRecord record;
    int count = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        reader.Rewind();
        while (reader.NextCsvRecord(record))
        {
            const int result = ConvertCsvLine(record, columns, pass, format);
            // Leaves only the record loop: after a -1 in the first pass, the second still runs
            // over the whole text.
            if (result < 0)
                break;
            count += result;
        }
    }
    return count;
}

int ImportMapData(const OsString& path, int flags)
{
    return ImportMapData(path, flags, CsvNumberFormat::FromEnvironment());
}

int ImportMapData(const OsString& path, int flags, const CsvNumberFormat& format)
{
    // Comes before the path check and the reading, so the pages are emptied even when nothing is
    // then imported.
    if (flags & kImportMapDataClear)
        g_theWeb.ForEachPage(&ClearDataXml, nullptr);
    // A local object, so the flag is reset on the early return and when reading throws.
    const CImportFlag importing;
    if (!StrStrIW(path.c_str(), L".csv"))
        return 0;
    const int count = ReadCsvFile(path, format);
    // Once a row has counted, the home page ends up with a non-empty text even when no row gave it
    // data.
    if (count > 0)
    {
        CCriticalSectionLock hold(g_theWeb.GetLock());
        CSite* site = g_theWeb.GetStartSite();
        CPage* home = site ? site->GetHomePage() : nullptr;
        if (home && home->m_dataXml.empty())
            home->m_dataXml = "<nodata/>";
    }
    return count;
}
