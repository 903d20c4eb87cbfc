/*
 * Keeps page counts by issue priority, both overall and per class id, and converts them to and
 * from a benchmark XML element. The two adding methods sum into the slot at priority - 1, WriteXml
 * appends the sums to a string, and ReadXml replaces the whole content with that of an element.
 * Totals and class counts are held apart and neither is derived from the other, so a caller has to
 * supply both. Reading accepts priorities up to kPriorities, while adding and writing stop at
 * kCountedPriorities.
 */
#include "Settings/Benchmark.h"

#include "Foundation/Text/Escaping.h"
#include "Foundation/Xml/XmlNode.h"
#include "Foundation/Xml/XmlNodeList.h"

#include <string>

namespace
{

// The index of a priority taken as a 16-bit number when it is 1 to 5,
// else -1.
int CountedIndex(int priority)
{
    // The cast drops the upper bits before the test: 65537 counts as 1 and gives index 0, while -1
    // becomes 65535 and gives -1.
    const uint16_t value = static_cast<uint16_t>(priority);
    return value >= 1 && value <= CBenchmark::kCountedPriorities ? value - 1 : -1;
}

// Priorities that a reader accepts, 6 included.
bool IsStoredPriority(int64_t priority)
{
    // Tested on the full 64-bit value, since the callers use priority - 1 as an array index
    // straight after.
    return priority >= 1 && priority <= CBenchmark::kPriorities;
}

// Escaped so that it reads back as written: white space that the parser
// would turn into spaces in an attribute is written as references too.
void AppendAttribute(utfstring& out, const char* name, const std::string& value)
{
    out += name;
    out += "='";
    for (const char c : EscapeXml(value.c_str(), kEscapeXmlUtf8))
    {
        // These references are put in after EscapeXml has run, so that their own "&" is not
        // escaped again. A tab between a and b is written as "a&#9;b".
        if (c == '\t')
            out += "&#9;";
        else if (c == '\n')
            out += "&#10;";
        else if (c == '\r')
            out += "&#13;";
        else
            out += c;
    }
    out += "' ";
}

CBenchmarkCounts ReadCounts(const CXmlNode& node)
{
    CBenchmarkCounts counts;
    counts.m_pages = static_cast<int32_t>(node.GetInt64(L"@pages", 0));
    counts.m_pagesTotal = static_cast<int32_t>(node.GetInt64(L"@pagestotal", 0));
    return counts;
}

} // namespace

// A new benchmark carries its time of creation until ReadXml overwrites it.
CBenchmark::CBenchmark() : m_timestamp(GetCurrentTicks()) {}

// counts[0] is added to the pages and counts[1] to the pages in total. A priority outside the
// counted range is dropped without notice.
void CBenchmark::AddPriorityTotals(int priority, const int32_t counts[2])
{
    const int index = CountedIndex(priority);
    if (index < 0)
        return;
    CBenchmarkCounts& totals = m_totals[index];
    totals.m_pages += counts[0];
    totals.m_pagesTotal += counts[1];
}

void CBenchmark::AddClassIssues(int priority, const std::string& classId, const int32_t counts[2])
{
    const int index = CountedIndex(priority);
    if (index < 0)
        return;
    // The first use of a class id creates its entry; later calls add to it.
    CBenchmarkCounts& entry = m_classes[index][classId];
    entry.m_pages += counts[0];
    entry.m_pagesTotal += counts[1];
}

void CBenchmark::ReadXml(const CXmlNode& element)
{
    // Every slot is reset first, because the loops below assign only the priorities that occur in
    // the element.
    for (int index = 0; index < kPriorities; ++index)
    {
        m_classes[index].clear();
        m_totals[index] = CBenchmarkCounts();
    }
    m_timestamp = static_cast<TimeTicks>(element.GetInt64(L"@timestamp", 0));
    m_scope = static_cast<int32_t>(element.GetInt64(L"@scope", 0));
    m_pageCount = element.GetInt64(L"@pages", 0);

    const CXmlNodeList totals = element.SelectNodes(L"issues");
    for (int index = 0; index < totals.GetCount(); ++index)
    {
        const CXmlNode node = totals.GetItem(index);
        const int64_t priority = node.GetInt64(L"@maxpriority", 0);
        if (IsStoredPriority(priority))
            m_totals[priority - 1] = ReadCounts(node);
    }
    const CXmlNodeList classes = element.SelectNodes(L"classes/issues");
    for (int index = 0; index < classes.GetCount(); ++index)
    {
        const CXmlNode node = classes.GetItem(index);
        std::string id = node.GetValueUtf8("@classid", "");
        // An element without a classid is filed under its class attribute instead. WriteXml writes
        // the id as classid in either case.
        if (id.empty())
            id = node.GetValueUtf8("@class", "");
        const int64_t priority = node.GetInt64(L"@maxpriority", 0);
        if (IsStoredPriority(priority))
            m_classes[priority - 1][id] = ReadCounts(node);
    }
}

void CBenchmark::WriteXml(utfstring& out, bool withClasses) const
{
    out += "<benchmark ";
    AppendAttribute(out, "timestamp", std::to_string(m_timestamp));
    AppendAttribute(out, "scope", std::to_string(m_scope));
    // The label is the timestamp in readable form; ReadXml takes the time from the timestamp
    // attribute and ignores the label.
    AppendAttribute(out, "label", FormatIsoDate(m_timestamp));
    AppendAttribute(out, "pages", std::to_string(m_pageCount));
    out += ">";
    // Each counted priority gets an element, even when its counts are zero.
    for (int priority = 1; priority <= kCountedPriorities; ++priority)
    {
        out += "<issues ";
        AppendAttribute(out, "maxpriority", std::to_string(priority));
        AppendAttribute(out, "pages", std::to_string(m_totals[priority - 1].m_pages));
        AppendAttribute(out, "pagestotal", std::to_string(m_totals[priority - 1].m_pagesTotal));
        out += "/>";
    }
    // Without the classes the element still reads back, but ReadXml then leaves the class counts
    // empty.
    if (withClasses)
    {
        out += "<classes>";
        for (int priority = 1; priority <= kCountedPriorities; ++priority)
        {
            for (const auto& [id, counts] : m_classes[priority - 1])
            {
                out += "<issues ";
                AppendAttribute(out, "maxpriority", std::to_string(priority));
                AppendAttribute(out, "classid", id);
                AppendAttribute(out, "pages", std::to_string(counts.m_pages));
                AppendAttribute(out, "pagestotal", std::to_string(counts.m_pagesTotal));
                out += "/>";
            }
        }
        out += "</classes>";
    }
    out += "</benchmark>";
}
