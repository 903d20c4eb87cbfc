// Benchmarks and their history text: counting, the exact text written, and
// reading it back, also with class ids that need escaping.
#include "Foundation/Archive/ArchiveHeader.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlLibraries.h"
#include "Settings/BenchmarkSet.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

constexpr TimeTicks kMarch2024 = 133540000000000000ULL; // 2024-03-04 04:26:40 UTC

const int32_t kOneIssue[2] = {1, 1};
const int32_t kRemoved[2] = {0, -1};

CBenchmark SampleRecord()
{
    CBenchmark record;
    record.m_timestamp = kMarch2024;
    record.m_scope = 3;
    record.m_pageCount = 1234567890123LL;
    record.AddPriorityTotals(1, kOneIssue);
    record.AddPriorityTotals(2, kRemoved);
    record.AddClassIssues(1, "SEO", kOneIssue);
    record.AddClassIssues(3, "it's & <odd>\t\"id\"", kOneIssue);
    record.m_totals[5] = {9, 9}; // priority 6: stored, never written
    record.m_classes[5]["ACC"] = {9, 9};
    return record;
}

class BenchmarkHistory : public ::testing::Test
{
protected:
    void SetUp() override { InitXmlLibraries(); }
};

} // namespace

TEST_F(BenchmarkHistory, AddersCountOnlyPrioritiesOneToFive)
{
    const struct
    {
        int priority;
        bool counted;
    } cases[] = {{0, false}, {1, true}, {5, true}, {6, false}, {-1, false}, {0x10003, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.priority);
        CBenchmark record;
        record.AddPriorityTotals(c.priority, kRemoved);
        record.AddClassIssues(c.priority, "SEO", kRemoved);
        int totalsChanged = 0;
        int classesHeld = 0;
        for (int index = 0; index < CBenchmark::kPriorities; ++index)
        {
            totalsChanged += record.m_totals[index] != CBenchmarkCounts{};
            classesHeld += static_cast<int>(record.m_classes[index].size());
        }
        EXPECT_EQ(totalsChanged, c.counted ? 1 : 0);
        EXPECT_EQ(classesHeld, c.counted ? 1 : 0);
        if (c.counted)
        {
            const int index = static_cast<uint16_t>(c.priority) - 1;
            EXPECT_EQ(record.m_totals[index], (CBenchmarkCounts{0, -1}));
            EXPECT_EQ(record.m_classes[index].at("SEO"), (CBenchmarkCounts{0, -1}));
        }
    }
    CBenchmark fresh;
    EXPECT_EQ(fresh.m_keep, 1);
    EXPECT_EQ(fresh.m_scope, 0);
    EXPECT_NE(fresh.m_timestamp, 0u);
    EXPECT_EQ(CBenchmark::GetMemorySize(), 232u);
}

TEST_F(BenchmarkHistory, TheTextWritten)
{
    CBenchmarkSet empty;
    utfstring text = "old";
    empty.BuildXml(text, CBenchmarkSet::kAllLists);
    EXPECT_EQ(text, "<benchmarks><recent></recent><day></day><week></week><month></month></benchmarks>");

    CBenchmark record;
    record.m_timestamp = kMarch2024;
    record.m_pageCount = 2;
    record.AddPriorityTotals(4, kOneIssue);
    record.AddClassIssues(4, "A'B", kOneIssue);
    utfstring one;
    record.WriteXml(one, true);
    EXPECT_EQ(one, "<benchmark timestamp='133540000000000000' scope='0' label='2024-03-04T04:26:40+00:00' "
                   "pages='2' ><issues maxpriority='1' pages='0' pagestotal='0' />"
                   "<issues maxpriority='2' pages='0' pagestotal='0' />"
                   "<issues maxpriority='3' pages='0' pagestotal='0' />"
                   "<issues maxpriority='4' pages='1' pagestotal='1' />"
                   "<issues maxpriority='5' pages='0' pagestotal='0' />"
                   "<classes><issues maxpriority='4' classid='A&#39;B' pages='1' pagestotal='1' /></classes>"
                   "</benchmark>");

    // The day, week and month lists carry no class entries; records not
    // kept are left out of them but not out of the working list.
    CBenchmarkSet history;
    CBenchmark dropped = record;
    dropped.m_keep = 0;
    history.m_recent = {record, dropped};
    history.m_day = {record};
    history.m_week = {dropped};
    history.m_working = {dropped};
    history.BuildXml(text, CBenchmarkSet::kAllLists);
    utfstring plain;
    record.WriteXml(plain, false);
    EXPECT_EQ(text, "<benchmarks><recent>" + one + "</recent><day>" + plain +
                        "</day><week></week><month></month>" + "</benchmarks>");
    history.BuildXml(text, CBenchmarkSet::kWorkingList);
    EXPECT_EQ(text, "<benchmarks><recent>" + one + "</recent></benchmarks>");
}

TEST_F(BenchmarkHistory, RecordsReadBackAsWritten)
{
    CBenchmarkSet history;
    history.m_recent = {SampleRecord()};
    history.m_month = {SampleRecord()};
    utfstring text;
    history.BuildXml(text, CBenchmarkSet::kAllLists);
    CXmlDoc check;
    ASSERT_NO_THROW(check.LoadXML(text)) << text;

    CBenchmarkSet copy;
    copy.ParseXml(text, CBenchmarkSet::kAllLists);
    ASSERT_EQ(copy.m_recent.size(), 1u);
    ASSERT_EQ(copy.m_month.size(), 1u);
    EXPECT_TRUE(copy.m_day.empty());
    ASSERT_EQ(copy.m_working.size(), 1u);
    const CBenchmark original = SampleRecord();
    for (const CBenchmark* read : {&copy.m_recent[0], &copy.m_working[0]})
    {
        EXPECT_EQ(read->m_timestamp, original.m_timestamp);
        EXPECT_EQ(read->m_scope, 3);
        EXPECT_EQ(read->m_pageCount, 1234567890123LL);
        for (int index = 0; index < 5; ++index)
        {
            EXPECT_EQ(read->m_totals[index], original.m_totals[index]) << index;
            EXPECT_EQ(read->m_classes[index], original.m_classes[index]) << index;
        }
        EXPECT_EQ(read->m_totals[5], CBenchmarkCounts{});
        EXPECT_TRUE(read->m_classes[5].empty());
    }
    EXPECT_TRUE(copy.m_month[0].m_classes[2].empty());
    EXPECT_EQ(copy.m_month[0].m_totals[0], original.m_totals[0]);

    // Written again, the text is the same.
    utfstring again;
    copy.m_working.clear();
    copy.BuildXml(again, CBenchmarkSet::kAllLists);
    EXPECT_EQ(again, text);
}

TEST_F(BenchmarkHistory, ReadingToleratesOddRecords)
{
    const utfstring text = "<benchmarks><recent><benchmark timestamp='5'>"
                           "<issues maxpriority='7' pages='1' pagestotal='1'/>"
                           "<issues maxpriority='6' pages='2' pagestotal='3'/>"
                           "<issues maxpriority='2' pagestotal='x'/>"
                           "<classes><issues maxpriority='1' class='OLD' pages='4' pagestotal='5'/>"
                           "<issues maxpriority='0' classid='NONE' pages='1'/></classes>"
                           "</benchmark></recent><day><benchmark/></day></benchmarks>";
    CBenchmarkSet history;
    history.ParseXml(text, CBenchmarkSet::kAllLists);
    ASSERT_EQ(history.m_recent.size(), 1u);
    const CBenchmark& read = history.m_recent[0];
    EXPECT_EQ(read.m_timestamp, 5u);
    EXPECT_EQ(read.m_scope, 0);
    EXPECT_EQ(read.m_pageCount, 0);
    EXPECT_EQ(read.m_totals[5], (CBenchmarkCounts{2, 3}));
    EXPECT_EQ(read.m_totals[1], (CBenchmarkCounts{0, 0}));
    EXPECT_EQ(read.m_classes[0].at("OLD"), (CBenchmarkCounts{4, 5}));
    int classes = 0;
    for (const auto& map : read.m_classes)
        classes += static_cast<int>(map.size());
    EXPECT_EQ(classes, 1);
    ASSERT_EQ(history.m_day.size(), 1u);
    EXPECT_EQ(history.m_day[0].m_timestamp, 0u);

    // Mode 0 appends, mode 1 replaces the working list.
    history.ParseXml(text, CBenchmarkSet::kAllLists);
    EXPECT_EQ(history.m_recent.size(), 2u);
    EXPECT_EQ(history.m_day.size(), 2u);
    EXPECT_EQ(history.m_working.size(), 2u);
    history.ParseXml(text, CBenchmarkSet::kWorkingList);
    history.ParseXml(text, CBenchmarkSet::kWorkingList);
    EXPECT_EQ(history.m_working.size(), 1u);
    EXPECT_EQ(history.m_recent.size(), 2u);

    // A text that does not parse changes nothing.
    for (const char* broken : {"", "<benchmarks><recent>", "not xml"})
    {
        history.ParseXml(broken, CBenchmarkSet::kAllLists);
        history.ParseXml(broken, CBenchmarkSet::kWorkingList);
    }
    EXPECT_EQ(history.m_recent.size(), 2u);
    EXPECT_EQ(history.m_working.size(), 1u);
}

TEST_F(BenchmarkHistory, ADocumentHoldsTheHistoryAsOneString)
{
    TestHome home;
    const std::filesystem::path path = home.Root() / "history.site";
    CBenchmarkSet written;
    written.m_recent = {SampleRecord()};
    written.m_week = {SampleRecord()};
    {
        CObjOStream out;
        out.SetCodes(kSiteDocumentCodes);
        out.Open(path.wstring(), written.CountObjects());
        out.WriteObject(&written);
        out.WriteObjects();
    }
    utfstring expected;
    written.BuildXml(expected, CBenchmarkSet::kAllLists);

    // A history with no text of its own takes every list; one with a text
    // only replaces its working list.
    for (const bool hasText : {false, true})
    {
        SCOPED_TRACE(hasText);
        CObjIStream in;
        in.SetExpectedCodes(kSiteDocumentCodes);
        in.Open(path.wstring());
        CBenchmarkSet read;
        if (hasText)
            read.m_text.m_value = "<benchmarks/>";
        EXPECT_EQ(in.ReadObject(&read), &read);
        in.Close();
        EXPECT_EQ(read.m_working.size(), 1u);
        EXPECT_EQ(read.m_recent.size(), hasText ? 0u : 1u);
        EXPECT_EQ(read.m_week.size(), hasText ? 0u : 1u);
        if (!hasText)
        {
            utfstring text;
            read.BuildXml(text, CBenchmarkSet::kAllLists);
            EXPECT_EQ(text, expected);
        }
    }
    const PersistentClassEntry* entry = LookupPersistentClass(MakeClassTag("BSet"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_schema, 1);
}

TEST_F(BenchmarkHistory, TheSettingsWriteTheHistory)
{
    TestHome home;
    {
        CPrefs prefs("", true);
        prefs.m_benchmarks.m_recent = {SampleRecord()};
        prefs.Write();
        ClosePrefsStore();
    }
    std::ifstream in(GetPrefsFilePath());
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    const size_t at = file.find("key=\"Benchmarks\"");
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_NE(file.find("benchmarks&gt;&lt;recent&gt;&lt;benchmark timestamp=", at), std::string::npos)
        << file;

    // The store never gives the text back, so a new settings object starts
    // with an empty history.
    CPrefs again("", true);
    EXPECT_TRUE(again.m_benchmarks.m_recent.empty());
    ClosePrefsStore();
}
