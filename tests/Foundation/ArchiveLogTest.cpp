/*
 * Writes a small object graph with tracing on, then replaces that file with a hand-built archive
 * whose table is damaged, and checks the exact lines that writing and the failed read leave in the
 * log.
 */
#include "Foundation/ArchiveBuilder.h"
#include "Foundation/ArchiveTestClasses.h"
#include "Foundation/LogTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using ArchiveLogTest = LogFixture;

TEST_F(ArchiveLogTest, WritingTracesTheTableAndReadingLogsWhyItFailed)
{
    std::filesystem::create_directories(m_home.DataFolder());
    g_theLog.Start(kLogTrace | kLogError);
    const auto path = m_home.Root() / "log.site";
    {
        CTestNode root;
        CTestNode other;
        // Linked twice but stored once: with the null entry and the root that makes 3 table
        // entries, so 4 + 3 * 18 = 58 bytes.
        root.m_links = {&other, &other};
        CObjOStream out;
        out.SetCodes(kSiteDocumentCodes);
        out.Open(path.wstring(), root.CountObjects());
        out.WriteObject(&root);
        out.WriteObjects();
    }

    // An object whose data runs past its recorded length.
    ArchiveBuilder b;
    // Refers to entry 1, the number Begin gives next, since the null entry holds 0.
    b.Int(1);
    const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
    for (const uint32_t value : {1u, 0u, 0u, 0u, 0u})
        b.Int(value);
    b.End(node);
    // Set after End, which would overwrite it with the true 20: data from 132 may now reach 148,
    // but five values end at 152.
    b.Entries()[node].m_length = 16;
    WriteBytesToFile(path, b.Finish());
    CObjIStream in;
    in.SetExpectedCodes(kSiteDocumentCodes);
    long code = 0;
    try
    {
        in.Open(path.wstring());
    }
    catch (long thrown)
    {
        code = thrown;
    }
    EXPECT_EQ(code, kErrInternal);

    const auto entries = Entries();
    const auto has = [&](const std::string& text)
    { return std::find(entries.begin(), entries.end(), text) != entries.end(); };
    EXPECT_TRUE(has("CToc::Write 3 toc entries, 2 map entries\n"));
    EXPECT_TRUE(has("CObjOStream::WriteToc size=58 bytes\n"));
    EXPECT_TRUE(has(std::string(kLogErrorBanner) +
                    "CToc::ReadObjects file pos 152 beyond object (pos=132, len=16)\n"));
}

} // namespace
