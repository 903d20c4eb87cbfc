#pragma once
// One tally of issues: for each priority 1 to 6, the pages and the page
// totals overall and per rule-class id, with a time stamp, a scope and a
// page count. A page keeps one as its issue tally; the history keeps lists
// of them.
#include "Platform/StringTypes.h"
#include "Foundation/TimeTicks.h"

#include <cstdint>
#include <map>
#include <string>

class CXmlNode;

struct CBenchmarkCounts
{
    int32_t m_pages = 0;
    int32_t m_pagesTotal = 0;

    bool operator==(const CBenchmarkCounts&) const = default;
};

class CBenchmark
{
public:
    static constexpr int kPriorities = 6;
    // Priorities that are counted and written; 6 has storage only.
    static constexpr int kCountedPriorities = 5;

    CBenchmark();
    ~CBenchmark() = default;
    CBenchmark(const CBenchmark&) = default;
    CBenchmark& operator=(const CBenchmark&) = default;

    // What a page adds to its memory estimate for its tally.
    static size_t GetMemorySize() { return 232; }

    // For priorities 1 to 5 (taken as a 16-bit number): adds counts[0] to the
    // pages and counts[1] to the page total of the priority, overall or for
    // the class id. Any other priority changes nothing.
    void AddPriorityTotals(int priority, const int32_t counts[2]);
    void AddClassIssues(int priority, const std::string& classId, const int32_t counts[2]);

    // Fills this record from a benchmark element: every count is reset
    // first; the label is not read. Missing numbers read as 0; counts whose
    // priority is not 1 to 6 are skipped.
    void ReadXml(const CXmlNode& element);
    // Appends one benchmark element; its class entries only when asked.
    // Every attribute value is escaped.
    void WriteXml(utfstring& out, bool withClasses) const;

    TimeTicks m_timestamp;
    int32_t m_scope = 0;
    // Per priority 1 to 6 (index p - 1): class id (byte order) to counts.
    std::map<std::string, CBenchmarkCounts> m_classes[kPriorities];
    CBenchmarkCounts m_totals[kPriorities];
    int64_t m_pageCount = 0;
    // Only records with the flag set are written into a history.
    uint8_t m_keep = 1;
};
