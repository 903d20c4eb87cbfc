/*
 * Tests the writing side of the archive: the bytes CObjOStream puts in a file, what CObjIStream
 * makes of them, and how a finished save takes the place of an older document. Save shows the
 * order of calls: codes, Open, the root reference, then WriteObjects for the records. Some tests
 * compare a graph before and after or fix the file byte by byte. The later ones go through
 * SaveArchive and CReplacingFile, where new bytes reach the target's name only when the file is
 * complete.
 */
#include "Foundation/Archive/ArchiveFile.h"
#include "Foundation/ArchiveTestSupport.h"
#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Builds a number from four little-endian bytes, highest first: 80 00 00 00 gives 0, 0, 0 and then
// 128. Where char is signed, the cast to uint8_t keeps 0x80 from setting all the upper bits. The
// four bytes from the offset on must exist.
uint32_t Le32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// Owns the objects of a graph built for writing.
struct Graph
{
    // The returned pointer stays good while the vector grows, because the vector moves its
    // unique_ptrs and not the objects. The Graph keeps ownership, so the pointer must not be
    // deleted or used after it.
    template <class T> T* Make()
    {
        m_objects.push_back(std::make_unique<T>());
        return static_cast<T*>(m_objects.back().get());
    }
    std::vector<std::unique_ptr<CPersistentObj>> m_objects;
};

class ArchiveWriterTest : public ArchiveFixture
{
protected:
    // WriteObject stores the root's reference, and WriteObjects then writes the records, which is
    // why the reference comes first in the file. A null root cannot be asked for its object count,
    // hence the 0.
    void Save(CPersistentObj* root, const std::filesystem::path& path, const ArchiveProgress& progress = {})
    {
        CObjOStream out;
        out.SetCodes(kSiteDocumentCodes);
        out.Open(path.wstring(), root ? root->CountObjects() : 0, progress);
        out.WriteObject(root);
        out.WriteObjects();
    }
};

TEST_F(ArchiveWriterTest, GraphWithSharedReferencesAndCyclesRoundTrips)
{
    Graph graph;
    auto* a = graph.Make<CTestNode>();
    auto* b = graph.Make<CTestNode>();
    auto* c = graph.Make<CTestNode>();
    auto* leaf = graph.Make<CTestLeaf>();
    auto* tail = graph.Make<CTestLeaf>();
    a->m_id = 1;
    a->m_name = "Start page \xC3\xA9";
    b->m_id = 2;
    c->m_id = 3;
    // The repeated link must come back as the same pointer, and the null at the end must keep its
    // place.
    a->m_links = {b, c, b, nullptr};
    b->m_peer = a; // a cycle through two objects
    c->m_peer = c; // and through one
    b->m_links = {a};
    a->m_leaf = leaf;
    b->m_leaf = leaf; // shared, created on demand
    leaf->m_short = -2;
    leaf->m_int = -70000;
    leaf->m_long = -5;
    // -2^40 needs more than 32 bits, so a value cut to 32 bits on the way would be noticed.
    leaf->m_int64 = -(int64_t{1} << 40);
    leaf->m_double = -1.5e300;
    leaf->m_narrow = "narrow";
    leaf->m_utf8 = "\xE2\x82\xAC uro";
    leaf->m_rect = {-1, 2, -3, 4};
    leaf->m_blob = {0, 1, 0xFF};
    leaf->m_next = tail;
    tail->m_double = std::numeric_limits<double>::infinity();

    const auto path = PathOf("graph.site");
    std::vector<std::pair<int64_t, int64_t>> written;
    Save(a, path, [&](int64_t done, int64_t total) { written.emplace_back(done, total); });

    ReadArchive read;
    std::vector<std::pair<int64_t, int64_t>> readProgress;
    read.m_in.SetExpectedCodes(kSiteDocumentCodes);
    read.m_in.Open(path.wstring(),
                   [&](int64_t done, int64_t total) { readProgress.emplace_back(done, total); });
    auto* a2 = dynamic_cast<CTestNode*>(read.m_in.ReadObject());
    // Close ends the work on the file, not the objects: a2 and the table are used below and live
    // until `read` goes.
    read.m_in.Close();

    ASSERT_NE(a2, nullptr);
    // Each object is stored once: the null entry and five objects.
    EXPECT_EQ(read.m_in.GetToc().GetCount(), 6u);
    EXPECT_EQ(written.size(), 6u);
    // Both totals count the null entry. The writer's last report is 5 of 6 and the reader's is 6
    // of 6, so code that shows the progress of a save cannot wait for the two numbers to meet.
    EXPECT_EQ(written.back(), std::make_pair(int64_t{5}, int64_t{6}));
    EXPECT_EQ(readProgress.size(), 6u);
    EXPECT_EQ(readProgress.back(), std::make_pair(int64_t{6}, int64_t{6}));

    EXPECT_EQ(a2->m_id, 1);
    EXPECT_EQ(a2->m_name, a->m_name);
    ASSERT_EQ(a2->m_links.size(), 4u);
    CTestNode* b2 = a2->m_links[0];
    CTestNode* c2 = a2->m_links[1];
    EXPECT_EQ(a2->m_links[2], b2);
    EXPECT_EQ(a2->m_links[3], nullptr);
    EXPECT_EQ(b2->m_id, 2);
    EXPECT_EQ(c2->m_id, 3);
    EXPECT_EQ(b2->m_peer, a2);
    EXPECT_EQ(c2->m_peer, c2);
    EXPECT_EQ(b2->m_links, std::vector<CTestNode*>{a2});
    EXPECT_EQ(a2->m_peer, nullptr);
    ASSERT_NE(a2->m_leaf, nullptr);
    EXPECT_EQ(b2->m_leaf, a2->m_leaf);
    EXPECT_EQ(c2->m_leaf, nullptr);

    const CTestLeaf& leaf2 = *a2->m_leaf;
    EXPECT_EQ(leaf2.m_short, -2);
    EXPECT_EQ(leaf2.m_int, -70000);
    EXPECT_EQ(leaf2.m_long, -5);
    EXPECT_EQ(leaf2.m_int64, -(int64_t{1} << 40));
    EXPECT_EQ(leaf2.m_double, -1.5e300);
    EXPECT_EQ(leaf2.m_narrow, "narrow");
    EXPECT_EQ(leaf2.m_utf8, leaf->m_utf8);
    EXPECT_EQ(leaf2.m_rect.left, -1);
    EXPECT_EQ(leaf2.m_rect.top, 2);
    EXPECT_EQ(leaf2.m_rect.right, -3);
    EXPECT_EQ(leaf2.m_rect.bottom, 4);
    EXPECT_EQ(leaf2.m_blob, leaf->m_blob);
    ASSERT_NE(leaf2.m_next, nullptr);
    EXPECT_TRUE(std::isinf(leaf2.m_next->m_double));
    EXPECT_EQ(read.m_in.GetStoredSchema(a2), kTestNodeSchema);
    EXPECT_EQ(read.m_in.GetStoredSchema(nullptr), 0);
}

// Fixes the format to the byte for a node with default values. With 128 bytes of header, 4 of root
// reference and 20 of node data the table starts at 152. It takes 4 + 2 * 18 = 40 bytes, so the
// file is 192 bytes long.
TEST_F(ArchiveWriterTest, HeaderAndTableBytesAreExact)
{
    Graph graph;
    auto* root = graph.Make<CTestNode>();
    const auto path = PathOf("empty.site");
    Save(root, path);
    const std::string bytes = ReadFile(path);

    // Magic, version 2, marker, byte-order mark and the 8 bytes of codes, each with its low byte
    // first. The length is given because the string holds zero bytes.
    const std::string start("\x46\x42\x4F\x45\x02\x00\x00\x00\x00\x0A\x0D\x1B\x00\x00\xFF\xFE"
                            "NRVQetiS",
                            24);
    ASSERT_GE(bytes.size(), 128u);
    EXPECT_EQ(bytes.substr(0, 24), start);
    EXPECT_EQ(Le32(bytes, 24), AppGetBuild());
    EXPECT_EQ(Le32(bytes, 28), 128u);
    const uint32_t tocOffset = Le32(bytes, 36);
    EXPECT_EQ(Le32(bytes, 32), tocOffset - 128);
    // The root reference, then the root's data (id, name, links, peer, leaf).
    EXPECT_EQ(Le32(bytes, 128), 1u);
    EXPECT_EQ(tocOffset, 128u + 4 + 20);
    // An empty document: the null entry and the root.
    EXPECT_EQ(Le32(bytes, 40), 4u + 2 * 18);
    EXPECT_EQ(bytes.size(), tocOffset + 4u + 2 * 18);
    EXPECT_EQ(bytes.substr(44, 20), std::string(20, '\0'));
    const std::string version = AppGetVersion() + " " + AppGetBundleVersion();
    // This string stops at the first zero byte; the next check covers the rest of the 64-byte
    // field, up to offset 127.
    EXPECT_EQ(std::string(bytes.data() + 64), version);
    EXPECT_EQ(bytes.substr(64 + version.size(), 64 - version.size()), std::string(64 - version.size(), '\0'));

    EXPECT_EQ(Le32(bytes, tocOffset), 2u);
    // An entry is number, tag, offset, length and a 16-bit schema: 4 * 4 + 2 = 18 bytes. The null
    // entry has number 0, all bits set in the next three fields and schema 0.
    const std::string nullEntry("\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00",
                                18);
    EXPECT_EQ(bytes.substr(tocOffset + 4, 18), nullEntry);
    const size_t entry = tocOffset + 4 + 18;
    EXPECT_EQ(Le32(bytes, entry), 1u);
    EXPECT_EQ(Le32(bytes, entry + 4), kTestNodeTag);
    EXPECT_EQ(bytes.substr(entry + 4, 4), "doNT");
    EXPECT_EQ(Le32(bytes, entry + 8), 132u);
    EXPECT_EQ(Le32(bytes, entry + 12), 20u);
    EXPECT_EQ(bytes.substr(entry + 16, 2), std::string("\x03\x00", 2));
    // The empty name: four zero bytes.
    EXPECT_EQ(bytes.substr(136, 4), std::string(4, '\0'));
}

TEST_F(ArchiveWriterTest, NullRootReadsBackAsNone)
{
    const auto path = PathOf("null.site");
    Save(nullptr, path);
    ReadArchive read;
    read.m_in.SetExpectedCodes(kSiteDocumentCodes);
    read.m_in.Open(path.wstring());
    EXPECT_EQ(read.m_in.ReadObject(), nullptr);
    EXPECT_EQ(read.m_in.GetToc().GetCount(), 1u);
}

TEST_F(ArchiveWriterTest, PooledStringsAreWrittenAsTextAndInternedWhenRead)
{
    SharedPool& pool = SharedStringPool();
    PooledString mime = pool.Empty();
    pool.Assign(mime, "text/archive-test");
    const auto path = PathOf("pooled.site");
    {
        CObjOStream out;
        out.SetCodes(kSiteDocumentCodes);
        out.Open(path.wstring(), 0);
        out.WritePooledString(mime);
        out.WritePooledString(pool.Empty());
        out.WriteStringUtf8("a\xE9"
                            "b");
        out.WriteObjects();
    }
    ReadArchive read;
    read.m_in.SetExpectedCodes(kSiteDocumentCodes);
    read.m_in.Open(path.wstring());
    PooledString first = pool.Empty();
    PooledString second = pool.Empty();
    PooledString third = pool.Empty();
    // Holds a text beforehand, so that reading an empty string has to replace it and cannot just
    // leave the handle alone.
    pool.Assign(second, "replaced");
    read.m_in.ReadPooledString(first);
    read.m_in.ReadPooledString(second);
    read.m_in.ReadPooledString(third);
    EXPECT_EQ(first, mime);
    // The text read is found in the pool and not added again: `mime` and `first` share one entry
    // with one reference each.
    EXPECT_EQ(pool.GetRefCount(mime), 2);
    EXPECT_TRUE(pool.IsEmpty(second));
    EXPECT_EQ(*third, "ab");
    // The pool is shared beyond this test, so the references taken are given back. `second` is
    // empty by now and is left out.
    for (PooledString handle : {mime, first, third})
        pool.Release(handle);
}

// The field has 64 bytes, and the last is kept for the ending zero. Version, a space and bundle
// are joined and then cut: 60 letters, the space and "12" make 63, and "345" is lost.
TEST(ArchiveHeaderTest, VersionTextIsCutAt63Bytes)
{
    struct Case
    {
        std::string version, bundle, expected;
    };
    const std::string longText(70, 'v');
    for (const Case& c : {Case{"1.2", "1980", "1.2 1980"}, Case{longText, "9", std::string(63, 'v')},
                          Case{std::string(60, 'a'), "12345", std::string(60, 'a') + " 12"}})
    {
        CArchiveHeader header;
        header.SetVersionText(c.version, c.bundle);
        EXPECT_EQ(std::string(header.m_versionText), c.expected);
        EXPECT_EQ(header.m_versionText[63], 0);
    }
}

TEST_F(ArchiveWriterTest, SizesThatDoNotFitThirtyTwoBitsAreRefused)
{
    CObjOStream out;
    out.Open(PathOf("big.site").wstring(), 0);
    // The length is refused before any byte is touched.
    static const char byte = 0;
    // `byte` is a single byte while the call claims 2^31, so touching the data before judging the
    // length would run out of bounds. 2^31 is one more than a signed 32-bit length can hold, and
    // the 2^32 of the next call would become 0 in 32 bits.
    EXPECT_EQ(ThrownCode([&] { out.WriteBlob(&byte, size_t{1} << 31); }), EFBIG);
    EXPECT_EQ(ThrownCode([&] { out.WriteString(std::string_view(&byte, size_t{1} << 32)); }), EFBIG);
    out.CloseFile();
}

TEST_F(ArchiveWriterTest, OpeningAFileInAMissingFolderThrowsErrno)
{
    CObjOStream out;
    EXPECT_EQ(ThrownCode([&] { out.Open(PathOf("missing/doc.site").wstring(), 0); }), ENOENT);
}

// A node whose data cannot be written.
class CFailingNode : public CTestNode
{
public:
    // Writes four bytes before it fails, so the save breaks off in the middle of a record. Tag and
    // schema are inherited from CTestNode, which leaves the data as the part that fails.
    void Write(CObjOStream& out) override
    {
        out.WriteInt(7);
        CObjStream::Fail("CFailingNode::Write refused\n");
    }
};

TEST_F(ArchiveWriterTest, SaveReplacesTheDocumentOnlyWhenComplete)
{
    const auto path = PathOf("doc.site");
    WriteBytesToFile(path, "previous document");
    // The old document gets a narrow mode, so that the check at the end shows that the replacing
    // file took it over.
    chmod(path.c_str(), 0600);

    CFailingNode failing;
    EXPECT_EQ(ThrownCode([&] { SaveArchive(path.wstring(), kSiteDocumentCodes, &failing); }), kErrInternal);
    EXPECT_EQ(ReadFile(path), "previous document");
    // Nothing is left behind in the folder.
    size_t files = 0;
    // Counts regular files alone, so folders in the test home do not matter. The one file is the
    // document itself; a temporary file left by the failed save would make it two.
    for (const auto& entry : std::filesystem::directory_iterator(m_home.Root()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);

    Graph graph;
    auto* root = graph.Make<CTestNode>();
    root->m_id = 42;
    SaveArchive(path.wstring(), kSiteDocumentCodes, root);
    files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_home.Root()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::unique_ptr<CPersistentObj> read = OpenArchive(path.wstring(), kSiteDocumentCodes);
    auto* node = dynamic_cast<CTestNode*>(read.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_id, 42);
}

TEST_F(ArchiveWriterTest, SaveIntoAMissingFolderThrowsErrnoAndWritesNothing)
{
    Graph graph;
    auto* root = graph.Make<CTestNode>();
    EXPECT_EQ(
        ThrownCode([&] { SaveArchive(PathOf("missing/doc.site").wstring(), kSiteDocumentCodes, root); }),
        ENOENT);
}

TEST_F(ArchiveWriterTest, ANewDocumentGetsTheUsualModeLessTheUmask)
{
    Graph graph;
    auto* root = graph.Make<CTestNode>();
    // The umask belongs to the whole process, so it is put back right after the save. 0666 less
    // 027 gives the 0640 expected below: the group loses writing and others lose all access.
    const mode_t previous = umask(027);
    SaveArchive(PathOf("new.site").wstring(), kSiteDocumentCodes, root);
    umask(previous);
    struct stat info;
    ASSERT_EQ(stat(PathOf("new.site").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ArchiveWriterTest, APlantedLinkNeverReceivesTheTemporaryFile)
{
    // Someone who can write to the folder plants a link where the temporary
    // file could go, pointing at a file of the user's.
    const auto victim = PathOf("victim.txt");
    WriteBytesToFile(victim, "the user's file");
    const auto planted = PathOf("doc.site.planted.tmp");
    std::filesystem::create_symlink(victim, planted);
    const auto dangling = PathOf("doc.site.dangling.tmp");
    // The target of this link does not exist. Creating a file by this name in the plain way would
    // follow the link and make the target, which the check after Commit would find.
    std::filesystem::create_symlink(PathOf("created-through-link"), dangling);

    std::vector<std::string> names = {planted.string(), dangling.string(),
                                      PathOf("doc.site.fresh.tmp").string()};
    size_t next = 0;
    CReplacingFile file;
    // Create asks for another name when one is taken, and a link counts as taken whether or not
    // its target exists. The third name must do, since a fourth request would throw from at().
    ASSERT_EQ(file.Create(Utf8ToOs(PathOf("doc.site").string()), [&] { return names.at(next++); }), 0);
    EXPECT_EQ(file.TempPath(), names[2]);
    ASSERT_EQ(file.Write("new document", 12), 0);
    ASSERT_EQ(file.Commit(), 0);

    EXPECT_EQ(ReadFile(victim), "the user's file");
    EXPECT_FALSE(std::filesystem::exists(PathOf("created-through-link")));
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    EXPECT_EQ(ReadFile(PathOf("doc.site")), "new document");
    EXPECT_FALSE(std::filesystem::exists(names[2]));
}

TEST_F(ArchiveWriterTest, TemporaryNamesStartWithThePrefixAndDiffer)
{
    // Saves of the same document in a row use different random names, so no
    // name can be taken ahead of one.
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i)
    {
        CReplacingFile file;
        ASSERT_EQ(file.Create(Utf8ToOs(PathOf("doc.site").string()), "SIT"), 0);
        EXPECT_EQ(file.TempPath().rfind(PathOf("SIT").string(), 0), 0u) << file.TempPath();
        EXPECT_TRUE(seen.insert(file.TempPath()).second) << file.TempPath();
    }
}

TEST_F(ArchiveWriterTest, AFileCommittedWithoutFlushingStillReplacesItsTargetWhole)
{
    const auto path = PathOf("thumb.png");
    // The stream is a temporary, so the file is written and closed before its mode is set.
    std::ofstream(path, std::ios::binary) << "old picture";
    chmod(path.c_str(), 0600);
    for (const CReplacingFile::Flush flush : {CReplacingFile::Flush::None, CReplacingFile::Flush::ToDisk})
    {
        CReplacingFile file;
        ASSERT_EQ(file.Create(Utf8ToOs(path.string())), 0);
        ASSERT_EQ(file.Write("new picture", 11), 0);
        // Before Commit the target keeps its earlier content: the old picture in the first round,
        // and in the second what the first round put there.
        EXPECT_EQ(ReadFile(path), flush == CReplacingFile::Flush::None ? "old picture" : "new picture");
        ASSERT_EQ(file.Commit(flush), 0);
        EXPECT_EQ(ReadFile(path), "new picture");
        struct stat info
        {
        };
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

} // namespace
