/*
 * Tests the reading side of the object archive by handing it files built field by field. An
 * ArchiveBuilder lays out the root reference, the records and their table entries, a test changes
 * one part, and the bytes go to a temporary file that a CObjIStream opens. Tests that expect a
 * failure mostly go through ReadCode, which reduces the whole read to the number thrown, or 0.
 * Tests that look at the result keep a ReadArchive alive, because the objects it made and still
 * owns die with it. References are entry numbers given out in the order records are begun, with 0
 * for none.
 */
#include "Foundation/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Holds the stored values of one leaf, the integers as raw unsigned words so that negative numbers
// can be given by their bit patterns. The defaults make a valid leaf with no successor, and a test
// changes just the field it is about.
struct LeafValues
{
    uint8_t valid = 1;
    // This value and the patterns of intValue and int64Value have no two equal bytes, so a wrong
    // byte order cannot give the same number.
    uint16_t shortValue = 0x1234;
    uint32_t intValue = 0x89ABCDEF;
    uint32_t longValue = 0xFFFFFFFE; // -2
    uint64_t int64Value = 0x0102030405060708;
    double doubleValue = 1.25;
    std::string narrow = "xy";
    std::string utf8 = "\xC3\xA9t\xC3\xA9";
    // Read as signed 32-bit numbers these are -1, 2, 3 and -4, in the order left, top, right,
    // bottom.
    uint32_t rect[4] = {0xFFFFFFFF, 2, 3, 0xFFFFFFFC};
    // The length is given because the middle byte is zero; without it the string would end after
    // its first byte.
    std::string blob = std::string("\x01\x00\x03", 3);
    uint32_t next = 0;
};

// Writes the fields in the exact order in which CTestLeaf::Read takes them. Nothing in the data
// names a field, so a change to one side has to be made to the other.
void LeafData(ArchiveBuilder& b, const LeafValues& v = {})
{
    b.Byte(v.valid);
    b.Short(v.shortValue);
    b.Int(v.intValue);
    b.Int(v.longValue);
    b.Int64(v.int64Value);
    b.Double(v.doubleValue);
    b.Text(v.narrow);
    b.Text(v.utf8);
    for (const uint32_t coordinate : v.rect)
        b.Int(coordinate);
    b.Text(v.blob);
    b.Int(0); // placeholder
    b.Int(0); // reserved block
    b.Int(v.next);
}

// Writes a node in the layout of schema 3: id, name, link count, links, peer, leaf. With no links
// and an empty name that is five 32-bit words, 20 bytes.
void NodeData(ArchiveBuilder& b, int32_t id, const std::vector<uint32_t>& links = {}, uint32_t peer = 0,
              uint32_t leaf = 0, const std::string& name = "")
{
    b.Int(static_cast<uint32_t>(id));
    b.Text(name);
    b.Int(static_cast<uint32_t>(links.size()));
    for (const uint32_t link : links)
        b.Int(link);
    b.Int(peer);
    b.Int(leaf);
}

// A root node (entry 1) that links to itself and refers to a leaf (entry 2).
ArchiveBuilder NodeAndLeaf(bool bigEndian = false, const LeafValues& leaf = {})
{
    ArchiveBuilder b(bigEndian);
    b.Int(1);
    const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
    // The leaf is named as entry 2 before it is begun, so it must stay the second Begin. The
    // record takes 30 bytes: 4 for the id, 6 for the name with its length, 4 for the count, 8 for
    // two links and 4 each for peer and leaf.
    NodeData(b, 0x01020304, {1, 0}, 1, 2, "Ab");
    b.End(node);
    const uint32_t leafEntry = b.Begin(kTestLeafTag, kTestLeafSchema);
    LeafData(b, leaf);
    b.End(leafEntry);
    return b;
}

class ArchiveReaderTest : public ArchiveFixture
{
protected:
    // Opens the bytes and reads the root.
    CTestNode* Read(ReadArchive& read, const std::string& bytes)
    {
        Open(read, "built.site", bytes);
        // Gives null when the root is none or is not a CTestNode. The node stays the reader's, so
        // the pointer is good while `read` lives.
        return dynamic_cast<CTestNode*>(read.m_in.ReadObject());
    }

    // Writes the bytes to a file of the name and opens it.
    void Open(ReadArchive& read, const std::string& name, const std::string& bytes)
    {
        const auto path = PathOf(name);
        WriteBytesToFile(path, bytes);
        read.m_in.SetExpectedCodes(kSiteDocumentCodes);
        // Open already makes the objects that can be created up front, so a test can find them in
        // the table before it reads a reference.
        read.m_in.Open(path.wstring());
    }
};

// Reads one value of every kind from a big-endian file, since a width left unswapped would show up
// in its own field alone. The bytes of texts and blobs must come through in their stored order.
TEST_F(ArchiveReaderTest, FileOfTheOtherByteOrderIsReadSwapped)
{
    const std::string bytes = NodeAndLeaf(true).Finish();
    // The byte-order field of such a file.
    EXPECT_EQ(bytes.substr(12, 4), std::string("\xFE\xFF\x00\x00", 4));

    ReadArchive read;
    CTestNode* root = Read(read, bytes);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(read.m_in.IsSwapped());
    // The header is handed out in native order: the mark stored as FE FF 00 00 gives the same
    // constant as the 00 00 FF FE of a little-endian file.
    EXPECT_EQ(read.m_in.GetHeader().m_byteOrder, kArchiveByteOrderMark);
    EXPECT_EQ(read.m_in.GetHeader().m_build, 1980u);
    EXPECT_EQ(root->m_id, 0x01020304);
    EXPECT_EQ(root->m_name, "Ab");
    // A reference of 0 keeps its place in the list as null instead of being dropped.
    EXPECT_EQ(root->m_links, (std::vector<CTestNode*>{root, nullptr}));
    EXPECT_EQ(root->m_peer, root);
    ASSERT_NE(root->m_leaf, nullptr);
    const CTestLeaf& leaf = *root->m_leaf;
    EXPECT_EQ(leaf.m_short, 0x1234);
    EXPECT_EQ(static_cast<uint32_t>(leaf.m_int), 0x89ABCDEFu);
    // m_long is a long, which may be wider than the stored 32 bits: 0xFFFFFFFE has to be
    // sign-extended to -2 and not become 4294967294.
    EXPECT_EQ(leaf.m_long, -2);
    EXPECT_EQ(leaf.m_int64, 0x0102030405060708);
    EXPECT_EQ(leaf.m_double, 1.25);
    EXPECT_EQ(leaf.m_narrow, "xy");
    EXPECT_EQ(leaf.m_utf8, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(leaf.m_rect.left, -1);
    EXPECT_EQ(leaf.m_rect.top, 2);
    EXPECT_EQ(leaf.m_rect.right, 3);
    EXPECT_EQ(leaf.m_rect.bottom, -4);
    EXPECT_EQ(leaf.m_blob, (std::vector<uint8_t>{1, 0, 3}));
}

// Each case changes a sound file and expects the code of the first check that fails. The cases
// with two wrong fields fix the order: magic is judged before marker, and marker before version.
// With another order a file of some other program would be reported as corrupt or too new.
TEST_F(ArchiveReaderTest, HeaderIsCheckedInOrder)
{
    struct Case
    {
        const char* what;
        std::function<void(ArchiveBuilder&)> change;
        long expected;
        uint64_t codes = kSiteDocumentCodes;
    };
    // One wrong bit must be enough: the right magic is 0x454F4246 and the right marker 0x1B0D0A00,
    // and their cases change the last digit. In the codes the high 32 bits are the type and the
    // low 32 bits the creator. Expected codes with 0x2A2A2A2A in the low half accept any creator,
    // but the type is still compared.
    const Case cases[] = {
        {"valid", [](ArchiveBuilder&) {}, 0},
        {"magic", [](ArchiveBuilder& b) { b.m_magic = 0x454F4247; }, kErrWrongApplication},
        {"marker", [](ArchiveBuilder& b) { b.m_marker = 0x1B0D0A01; }, kErrContentsCorrupt},
        {"magic before marker",
         [](ArchiveBuilder& b)
         {
             b.m_magic = 0;
             b.m_marker = 0;
         },
         kErrWrongApplication},
        // The table is not looked at: its offset points nowhere.
        {"version 3",
         [](ArchiveBuilder& b)
         {
             b.m_version = 3;
             b.m_tocOffset = 0x7FFFFFF0;
         },
         kErrNewerVersion},
        {"version 0", [](ArchiveBuilder& b) { b.m_version = 0; }, kErrNewerVersion},
        {"marker before version",
         [](ArchiveBuilder& b)
         {
             b.m_marker = 0;
             b.m_version = 3;
         },
         kErrContentsCorrupt},
        {"type", [](ArchiveBuilder& b) { b.m_codes = 0x536974665156524E; }, kErrWrongApplication},
        {"creator", [](ArchiveBuilder& b) { b.m_codes = 0x536974655156524F; }, kErrWrongApplication},
        {"any creator", [](ArchiveBuilder& b) { b.m_codes = 0x5369746512345678; }, 0, 0x536974652A2A2A2A},
        {"any creator, wrong type", [](ArchiveBuilder& b) { b.m_codes = 0x1234567812345678; },
         kErrWrongApplication, 0x536974652A2A2A2A},
    };
    for (const Case& c : cases)
    {
        // A fresh archive for each case, so that one change cannot carry over into the next.
        ArchiveBuilder b = NodeAndLeaf();
        c.change(b);
        EXPECT_EQ(ReadCode(b.Finish(), c.codes), c.expected) << c.what;
    }
}

// The changes are made to the finished table, where entry 0 is the null entry, 1 the node and 2
// the leaf. The node is made up front and the leaf on demand, so a newer schema is tried on both
// paths.
TEST_F(ArchiveReaderTest, TableEntriesAreChecked)
{
    struct Case
    {
        const char* what;
        std::function<void(ArchiveBuilder&)> change;
        long expected;
    };
    // The two large counts fail differently: 1000 entries of 18 bytes run off the end of the file,
    // while kMaxTocEntries + 1 is refused for the count itself. An offset of 0x80000000 is
    // negative as a signed word. In the last case the node's entry says 29 bytes while its fields
    // need 30, so its final reference crosses the end.
    const Case cases[] = {
        {"unknown tag", [](ArchiveBuilder& b) { b.Entries()[2].m_tag = MakeClassTag("Zzzz"); },
         kErrNewerOrCorrupt},
        {"newer schema", [](ArchiveBuilder& b) { b.Entries()[1].m_schema = kTestNodeSchema + 1; },
         kErrNewerVersion},
        {"newer schema on demand", [](ArchiveBuilder& b) { b.Entries()[2].m_schema = kTestLeafSchema + 1; },
         kErrNewerVersion},
        {"schema 0", [](ArchiveBuilder& b) { b.Entries()[1].m_schema = 0; }, kErrNewerOrCorrupt},
        {"null entry with a tag", [](ArchiveBuilder& b) { b.Entries()[0].m_tag = kTestNodeTag; },
         kErrNewerOrCorrupt},
        {"null entry with a schema", [](ArchiveBuilder& b) { b.Entries()[0].m_schema = 1; },
         kErrNewerOrCorrupt},
        {"no offset", [](ArchiveBuilder& b) { b.Entries()[1].m_offset = kArchiveNoValue; },
         kErrNewerOrCorrupt},
        {"no length", [](ArchiveBuilder& b) { b.Entries()[1].m_length = kArchiveNoValue; },
         kErrNewerOrCorrupt},
        {"number out of place", [](ArchiveBuilder& b) { b.Entries()[2].m_number = 1; }, kErrNewerOrCorrupt},
        {"data beyond the file", [](ArchiveBuilder& b) { b.Entries()[1].m_length = 1 << 20; },
         kErrNewerOrCorrupt},
        {"offset beyond the file", [](ArchiveBuilder& b) { b.Entries()[2].m_offset = 0x7FFFFF00; },
         kErrNewerOrCorrupt},
        {"table beyond the file", [](ArchiveBuilder& b) { b.m_tocOffset = 0x10000; }, kErrNewerOrCorrupt},
        {"table offset negative", [](ArchiveBuilder& b) { b.m_tocOffset = 0x80000000; }, kErrNewerOrCorrupt},
        {"more entries than the file holds", [](ArchiveBuilder& b) { b.m_tocCount = 1000; },
         kArchiveErrNoErrno},
        {"more entries than allowed", [](ArchiveBuilder& b) { b.m_tocCount = kMaxTocEntries + 1; },
         kErrNewerOrCorrupt},
        {"negative entry count", [](ArchiveBuilder& b) { b.m_tocCount = 0xFFFFFFFF; }, kErrNewerOrCorrupt},
        {"object area beyond the file", [](ArchiveBuilder& b) { b.m_objectOffset = 0x10000; },
         kErrNewerOrCorrupt},
        {"object read past its length", [](ArchiveBuilder& b) { b.Entries()[1].m_length -= 1; },
         kErrInternal},
    };
    for (const Case& c : cases)
    {
        ArchiveBuilder b = NodeAndLeaf();
        c.change(b);
        EXPECT_EQ(ReadCode(b.Finish()), c.expected) << c.what;
    }
}

// The byte 0xE9 followed by an ASCII letter is not valid UTF-8. Both kinds of string drop it and
// keep the text around it, so a bad byte does not cost the whole document.
TEST_F(ArchiveReaderTest, StoredTextIsRepaired)
{
    LeafValues values;
    // The literal is split because b is a hexadecimal digit and would otherwise be taken as part
    // of the escape.
    values.narrow = "a\xE9"
                    "b";
    values.utf8 = "a\xE9"
                  "b";
    ReadArchive read;
    CTestNode* root = Read(read, NodeAndLeaf(false, values).Finish());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->m_leaf, nullptr);
    EXPECT_EQ(root->m_leaf->m_narrow, "ab");
    EXPECT_EQ(root->m_leaf->m_utf8, "ab");
}

// CTestLeaf::CanPreCreate returns false, so a leaf's entry holds no object until a reference to it
// is read. Such an object is asked IsValid after its data is read, and a false answer, here from a
// flag byte of 0, fails the read.
TEST_F(ArchiveReaderTest, ObjectsThatCannotBePreCreatedAreMadeWhenReferenced)
{
    // A leaf nobody refers to is never created.
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
    NodeData(b, 5);
    b.End(node);
    const uint32_t leaf = b.Begin(kTestLeafTag, kTestLeafSchema);
    LeafData(b);
    b.End(leaf);
    {
        ReadArchive read;
        ASSERT_NE(Read(read, b.Finish()), nullptr);
        EXPECT_EQ(read.m_in.GetToc().Find(2)->m_object, nullptr);
    }

    // A referenced leaf that is not valid after reading fails the open.
    LeafValues invalid;
    invalid.valid = 0;
    EXPECT_EQ(ReadCode(NodeAndLeaf(false, invalid).Finish()), kErrNewerOrCorrupt);
}

// Follows ownership through a read: the reader owns what it made until ClaimObject or
// ReadOwnedObjectOf hands an object over, which happens once for each object. The links inside the
// nodes are plain pointers and own nothing, so they stay good here only because `owner`, `two` and
// `kept` hold the three nodes between them.
TEST_F(ArchiveReaderTest, EachObjectHasOneOwnerAndTheStreamKeepsTheRest)
{
    // Root 1 links to nodes 2 and 3; node 3 is linked twice.
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t root = b.Begin(kTestNodeTag, kTestNodeSchema);
    NodeData(b, 1, {2, 3, 3});
    b.End(root);
    for (const int32_t id : {2, 3})
    {
        const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
        NodeData(b, id);
        b.End(node);
    }

    // Declared outside the block so that they outlive the reader, whose end fills `kept`.
    std::unique_ptr<CTestNode> owner;
    std::unique_ptr<CPersistentObj> two;
    std::vector<std::unique_ptr<CPersistentObj>> kept;
    {
        ReadArchive read;
        Open(read, "owners.site", b.Finish());
        // Node 2 exists as soon as the file is open. Claiming it this early must not stop the
        // root's link from reaching it later.
        CPersistentObj* second = read.m_in.GetToc().Find(2)->m_object;
        ASSERT_TRUE(read.m_in.IsUnclaimed(second));
        two = read.m_in.ClaimObject(second);
        EXPECT_EQ(two.get(), second);
        // A second owner of the same object gets none.
        EXPECT_FALSE(read.m_in.IsUnclaimed(second));
        EXPECT_EQ(read.m_in.ClaimObject(second), nullptr);

        owner = read.m_in.ReadOwnedObjectOf<CTestNode>();
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(read.m_in.ClaimObject(owner.get()), nullptr);
        // What nobody claimed (node 3) goes to the keeper when the stream
        // ends.
        read.m_in.KeepUnclaimedIn(kept);
        EXPECT_TRUE(kept.empty());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(dynamic_cast<CTestNode*>(kept[0].get())->m_id, 3);
    // Everything read outlives the stream with its new owners.
    ASSERT_EQ(owner->m_links.size(), 3u);
    EXPECT_EQ(owner->m_links[0], two.get());
    // Both references to entry 3 gave the same pointer, which is why the node was kept once and
    // not twice.
    EXPECT_EQ(owner->m_links[1]->m_id, 3);
    EXPECT_EQ(owner->m_links[2], kept[0].get());

    // An object given to be read into is the caller's: it cannot be claimed.
    ReadArchive read;
    Open(read, "given.site", NodeAndLeaf().Finish());
    CTestNode given;
    EXPECT_EQ(read.m_in.ReadObject(&given), &given);
    EXPECT_EQ(read.m_in.ClaimObject(&given), nullptr);
}

// A damaged file may name one object from two owners, and the first may let
// it go while the file is still read: every later reference to it reads as
// none, and nothing reads into it or looks at its class again.
TEST_F(ArchiveReaderTest, AnObjectLetGoDuringTheReadIsNeverSeenAgain)
{
    // Format 2: node 1 is made up front; copies 2 and 3 both name it. The
    // objects are read from the last entry back, so copy 3 takes the node
    // (not read yet) and lets it go before copy 2 names it and before the
    // node's own turn to be read comes.
    ArchiveBuilder b;
    // The two references that are read after Open: first copy 3, then node 1, which is gone by
    // that time.
    b.Int(3);
    b.Int(1);
    const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
    NodeData(b, 7);
    b.End(node);
    for (int i = 0; i < 2; ++i)
    {
        const uint32_t copy = b.Begin(kTestCopyTag, 1);
        b.Int(node);
        b.End(copy);
    }
    {
        ReadArchive read;
        Open(read, "copies.site", b.Finish());
        const auto* last = read.m_in.ReadObjectOf<CTestCopy>();
        ASSERT_NE(last, nullptr);
        // 0 is the m_id of a node that was made but not yet read; 7 would mean that the node's
        // data had been read first.
        EXPECT_EQ(last->m_id, 0);
        EXPECT_EQ(dynamic_cast<CTestCopy*>(read.m_in.GetToc().Find(2)->m_object)->m_id, -1);
        EXPECT_EQ(read.m_in.ReadObjectOf<CTestNode>(), nullptr);
        // The entry stays in the table with its object pointer cleared, so a later reference
        // cannot reach the deleted node.
        EXPECT_EQ(read.m_in.GetToc().Find(node)->m_object, nullptr);
    }

    // An object made when it is first named (a leaf), taken and let go by
    // its first owner: a second owner, a plain reference and a reference of
    // another class all read none.
    ArchiveBuilder leaves;
    // One reference for each of the four reads below; all four name the same leaf.
    for (int i = 0; i < 4; ++i)
        leaves.Int(1);
    const uint32_t leaf = leaves.Begin(kTestLeafTag, kTestLeafSchema);
    LeafData(leaves);
    leaves.End(leaf);
    ReadArchive read;
    Open(read, "leaves.site", leaves.Finish());
    // The returned owner is a temporary, so the leaf is deleted at the end of this statement.
    EXPECT_NE(read.m_in.ReadOwnedObjectOf<CTestLeaf>(), nullptr);
    EXPECT_EQ(read.m_in.ReadOwnedObjectOf<CTestLeaf>(), nullptr);
    EXPECT_EQ(read.m_in.ReadObjectOf<CTestLeaf>(), nullptr);
    // With the leaf alive, asking for another class would be refused with an error. Here the
    // reference reads as none before the class matters.
    EXPECT_EQ(read.m_in.ReadObjectOf<CTestNode>(), nullptr);
}

// The peer names entry 2, a leaf, where CTestNode::Read asks for a CTestNode. The mismatch has to
// fail the read and not quietly leave a null peer.
TEST_F(ArchiveReaderTest, ReferenceToAnObjectOfAnotherClassIsRefused)
{
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
    NodeData(b, 1, {}, /*peer=*/2, 0);
    b.End(node);
    const uint32_t leaf = b.Begin(kTestLeafTag, kTestLeafSchema);
    LeafData(b);
    b.End(leaf);
    EXPECT_EQ(ReadCode(b.Finish()), kErrNewerOrCorrupt);
}

// Schema 1 data is id, links and leaf, here the words 9, 1, 1, 0. CTestNode::Read asks for the
// stored schema before it takes a field, because the layouts part right after the id: read as
// schema 3, the link count 1 would be taken for the length of a name.
TEST_F(ArchiveReaderTest, OlderSchemaIsReadInItsOwnLayout)
{
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t node = b.Begin(kTestNodeTag, 1);
    b.Int(9); // id; schema 1 had no name
    b.Int(1); // one link, to itself
    b.Int(1); // (schema 1 had no peer)
    b.Int(0); // no leaf
    b.End(node);
    ReadArchive read;
    CTestNode* root = Read(read, b.Finish());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(read.m_in.GetStoredSchema(root), 1);
    EXPECT_EQ(root->m_id, 9);
    EXPECT_EQ(root->m_links, std::vector<CTestNode*>{root});
}

TEST_F(ArchiveReaderTest, ReadingIntoAGivenObjectLeavesTheFileAfterTheReference)
{
    // As the document does for its one web object, which is not created up
    // front.
    ArchiveBuilder b;
    b.Int(1);
    b.Int(0x5A5A5A5A);
    const uint32_t leaf = b.Begin(kTestLeafTag, kTestLeafSchema);
    LeafValues values;
    values.intValue = 77;
    LeafData(b, values);
    b.End(leaf);

    ReadArchive read;
    Open(read, "given.site", b.Finish());
    CTestLeaf given; // the caller's: the reader never deletes it
    EXPECT_EQ(read.m_in.ReadObject(&given), &given);
    EXPECT_EQ(given.m_int, 77);
    // 128 bytes of header and 4 of reference make 132. The reader went to the leaf's record and
    // came back, so the next word it reads is the one after the reference.
    EXPECT_EQ(read.m_in.Tell(), 132);
    EXPECT_EQ(read.m_in.ReadInt(), 0x5A5A5A5A);
    // An object given by the caller is entered in the table too, which is why its stored schema
    // can be asked for.
    EXPECT_EQ(read.m_in.GetStoredSchema(&given), kTestLeafSchema);
}

TEST_F(ArchiveReaderTest, ReadingIntoAGivenObjectOfAnotherClassIsRefused)
{
    // The document reads its root record into the web: a root that names a
    // record of another class fails the open, and the data is not read.
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t leaf = b.Begin(kTestLeafTag, kTestLeafSchema);
    LeafData(b);
    b.End(leaf);

    ReadArchive read;
    Open(read, "other.site", b.Finish());
    CTestNode given;
    EXPECT_EQ(ThrownCode([&] { read.m_in.ReadObject(&given); }), kErrNewerOrCorrupt);
    // The refusal leaves no trace: the node's field is untouched, and `given` was not entered in
    // the table under a number.
    EXPECT_EQ(given.m_leaf, nullptr);
    uint32_t number = 0;
    EXPECT_FALSE(read.m_in.GetToc().Lookup(&given, &number));
}

// In format 1 a record stands in the stream where its object is first referred to, so records
// nest: node 2 lies inside the link list of node 1. Later references are bare numbers. The End
// calls therefore run from the inside out.
TEST_F(ArchiveReaderTest, FormatOneStoresObjectsAfterTheirFirstReference)
{
    ArchiveBuilder b;
    b.m_version = 1;
    const uint32_t first = b.BeginInline(kTestNodeTag, kTestNodeSchema);
    b.Int(1);      // id
    b.Text("one"); // name
    b.Int(2);      // two links
    const uint32_t second = b.BeginInline(kTestNodeTag, kTestNodeSchema);
    // Node 1 is still being read when node 2 names it, so the reader must know it by its number
    // before its fields are complete.
    NodeData(b, 2, {}, /*peer=*/first, 0);
    b.End(second);
    b.Int(first);  // the second link: back to the first node
    b.Int(second); // peer
    b.Int(0);      // leaf
    b.End(first);
    b.Int(0xABCD); // what follows the root

    ReadArchive read;
    CTestNode* root = Read(read, b.Finish());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_name, "one");
    ASSERT_EQ(root->m_links.size(), 2u);
    CTestNode* other = root->m_links[0];
    EXPECT_EQ(other->m_id, 2);
    EXPECT_EQ(other->m_peer, root);
    EXPECT_EQ(root->m_links[1], root);
    EXPECT_EQ(root->m_peer, other);
    // The position after the root is the end of its inline record, the nested node included.
    EXPECT_EQ(read.m_in.ReadInt(), 0xABCD);
}

// Each case gives a length or count that the file cannot back with data and expects a thrown code.
// A negative size is as wrong as a huge one: 0xFFFFFFFF is -1 when read as signed.
TEST_F(ArchiveReaderTest, UntrustedCountsAndLengthsFailBeforeAnythingIsReserved)
{
    struct Case
    {
        const char* what;
        std::function<void(ArchiveBuilder&)> body;
        long expected;
    };
    // Wraps a leaf body in a small file that reaches it: a node whose leaf reference names entry
    // 2. Without that reference the leaf would not be created and its data not read.
    const auto huge = [](ArchiveBuilder& b, const std::function<void(ArchiveBuilder&)>& inLeaf)
    {
        b.Int(1);
        const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
        NodeData(b, 1, {}, 0, 2);
        b.End(node);
        const uint32_t leaf = b.Begin(kTestLeafTag, kTestLeafSchema);
        inLeaf(b);
        b.End(leaf);
    };
    // Writes the 27 bytes of flag and numbers that come before the first string, so the next word
    // is that string's length.
    const auto prefix = [](ArchiveBuilder& b)
    {
        b.Byte(1);
        b.Short(0);
        b.Int(0);
        b.Int(0);
        b.Int64(0);
        b.Double(0);
    };
    const Case cases[] = {
        {"string length",
         [&](ArchiveBuilder& b)
         {
             huge(b,
                  [&](ArchiveBuilder& l)
                  {
                      prefix(l);
                      l.Int(0x7FFFFFF0);
                  });
         },
         kArchiveErrNoErrno},
        {"negative string length",
         [&](ArchiveBuilder& b)
         {
             huge(b,
                  [&](ArchiveBuilder& l)
                  {
                      prefix(l);
                      l.Int(0xFFFFFFFF);
                  });
         },
         kArchiveErrNoErrno},
        {"collection count",
         [&](ArchiveBuilder& b)
         {
             b.Int(1);
             const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
             b.Int(1);
             b.Text("");
             // 0x40000000 references of 4 bytes are 4 GiB, a product that wraps to 0 in 32 bits,
             // so a byte size computed in 32 bits would make this count look harmless.
             b.Int(0x40000000);
             b.End(node);
         },
         kArchiveErrNoErrno},
        {"legacy bitmap length",
         [&](ArchiveBuilder& b)
         {
             huge(b,
                  [&](ArchiveBuilder& l)
                  {
                      prefix(l);
                      // Two strings, four rectangle sides and the blob, each empty or zero, bring
                      // the reader to the placeholder.
                      for (int i = 0; i < 2; ++i)
                          l.Text("");
                      for (int i = 0; i < 4; ++i)
                          l.Int(0);
                      l.Text("");
                      // The first word is the length of the bitmap's data and the fourth its bit
                      // depth. A single 0 in this place means that there is no bitmap.
                      for (const uint32_t value : {0x7FFFFFFFu, 0u, 0u, 32u, 0u})
                          l.Int(value);
                  });
         },
         kErrNewerOrCorrupt},
        {"negative reserved block",
         [&](ArchiveBuilder& b)
         {
             huge(b,
                  [&](ArchiveBuilder& l)
                  {
                      prefix(l);
                      for (int i = 0; i < 2; ++i)
                          l.Text("");
                      for (int i = 0; i < 4; ++i)
                          l.Int(0);
                      l.Text("");
                      l.Int(0);
                      l.Int(0x80000000);
                  });
         },
         kErrNewerOrCorrupt},
    };
    for (const Case& c : cases)
    {
        ArchiveBuilder b;
        c.body(b);
        EXPECT_EQ(ReadCode(b.Finish()), c.expected) << c.what;
    }
}

TEST_F(ArchiveReaderTest, LegacyBitmapAndReservedBlocksAreSkipped)
{
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
    NodeData(b, 1, {}, 0, 2);
    b.End(node);
    const uint32_t leaf = b.Begin(kTestLeafTag, kTestLeafSchema);
    b.Byte(1);
    b.Short(0);
    b.Int(0);
    b.Int(0);
    b.Int64(0);
    b.Double(0);
    b.Text("");
    b.Text("");
    for (int i = 0; i < 4; ++i)
        b.Int(0);
    b.Text("");
    // A bitmap of 10 bytes with a 1-bit colour table of 8 bytes.
    for (const uint32_t value : {10u, 7u, 7u, 1u, 7u})
        b.Int(value);
    // A depth of 1 bit gives 2 colours of 4 bytes, so 8 + 10 = 18 bytes have to be passed over. A
    // reader that stopped early would take filler bytes for the length of the reserved block.
    b.Raw(std::string(8 + 10, '\x55'));
    b.Text("res"); // a reserved block of 3 bytes
    b.Int(0);      // next
    b.End(leaf);

    ReadArchive read;
    CTestNode* root = Read(read, b.Finish());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->m_leaf, nullptr);
    EXPECT_EQ(root->m_leaf->m_next, nullptr);
}

// Each leaf is created while the one before it is still being read, so a chain of leaves is a
// chain of nested reads. The depth limit keeps a long chain from using up the call stack.
TEST_F(ArchiveReaderTest, ObjectsCreatedOnDemandNestOnlySoDeep)
{
    const auto chain = [](int length)
    {
        ArchiveBuilder b;
        b.Int(1);
        const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
        NodeData(b, 1, {}, 0, 2);
        b.End(node);
        for (int i = 0; i < length; ++i)
        {
            const uint32_t leaf = b.Begin(kTestLeafTag, kTestLeafSchema);
            LeafValues values;
            // The leaves are entries 2 onwards, each naming the one after it and the last naming
            // none: for a length of 3 the values are 3, 4 and 0.
            values.next = i + 1 < length ? leaf + 1 : 0;
            LeafData(b, values);
            b.End(leaf);
        }
        return b.Finish();
    };
    EXPECT_EQ(ReadCode(chain(500)), 0);
    EXPECT_EQ(ReadCode(chain(kMaxReadDepth + 10)), kErrNewerOrCorrupt);
}

TEST_F(ArchiveReaderTest, EntriesThatShareTheirDataAreNotReadOverAndOver)
{
    // Every entry points at the same node, whose collection holds thousands
    // of null references: each entry alone is sound, together they would
    // make the reader go over the same bytes again and again.
    const auto build = [](uint32_t entries)
    {
        ArchiveBuilder b;
        b.Int(1);
        const uint32_t node = b.Begin(kTestNodeTag, kTestNodeSchema);
        // 4000 null links make a record of 20 + 16000 = 16020 bytes.
        NodeData(b, 1, std::vector<uint32_t>(4000, 0));
        b.End(node);
        for (uint32_t i = 1; i < entries; ++i)
        {
            CTocEntry copy = b.Entries()[node];
            // Each copy gets the number of its own place; otherwise the table would be refused for
            // that and the repeated reading never tried.
            copy.m_number = static_cast<uint32_t>(b.Entries().size());
            b.Entries().push_back(copy);
        }
        return b.Finish();
    };
    // Three entries ask for 48,060 bytes of reading, which is still allowed. The 200 entries of
    // the next call ask for 3,204,000 out of the same 16,020-byte record.
    EXPECT_EQ(ReadCode(build(3)), 0);
    EXPECT_EQ(ReadCode(build(200)), kErrNewerOrCorrupt);
}

TEST_F(ArchiveReaderTest, EveryTruncationFailsCleanly)
{
    const std::string bytes = NodeAndLeaf().Finish();
    // The whole file must read without error first, or the failures of its shortened copies would
    // prove nothing.
    ASSERT_EQ(ReadCode(bytes), 0);
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_NE(ReadCode(bytes.substr(0, size)), 0) << size;
}

// Retagging depends on the whole table: the first NetM entry stands before the SimS entry and must
// change as well, so the table has to be searched for the style before a map's tag is settled.
// Without a SimS entry the tags stay as they are.
TEST(ArchiveTocTest, OldNetworkMapsAreRetaggedWhenASimStyleIsPresent)
{
    const uint32_t netMap = MakeClassTag("NetM");
    const uint32_t simStyle = MakeClassTag("SimS");
    const uint32_t simMap = MakeClassTag("SimM");
    const auto tags = [](const CToc& toc)
    {
        std::vector<uint32_t> result;
        // Starts at 1 because a new CToc already holds the null entry, which is also why the first
        // appended entry gets number 1.
        for (uint32_t i = 1; i < toc.GetCount(); ++i)
            result.push_back(toc.Find(i)->m_tag);
        return result;
    };
    for (const bool withStyle : {true, false})
    {
        CToc toc;
        for (const uint32_t tag : {netMap, withStyle ? simStyle : kTestNodeTag, netMap})
        {
            CTocEntry entry;
            entry.m_number = static_cast<uint32_t>(toc.GetCount());
            entry.m_tag = tag;
            toc.Append(entry);
        }
        toc.RetagLegacyMaps();
        if (withStyle)
            EXPECT_EQ(tags(toc), (std::vector<uint32_t>{simMap, simStyle, simMap}));
        else
            EXPECT_EQ(tags(toc), (std::vector<uint32_t>{netMap, kTestNodeTag, netMap}));
    }
}

TEST(ArchiveRegistryTest, CreatesByTagAndRefusesNewerSchemasAndUnknownTags)
{
    std::unique_ptr<CPersistentObj> node(CreatePersistentObject(kTestNodeTag, kTestNodeSchema));
    ASSERT_NE(dynamic_cast<CTestNode*>(node.get()), nullptr);
    EXPECT_EQ(FindPersistentClass(kTestLeafTag)->m_schema, kTestLeafSchema);
    EXPECT_EQ(ThrownCode([] { CreatePersistentObject(kTestNodeTag, kTestNodeSchema + 1); }),
              kErrNewerVersion);
    EXPECT_EQ(ThrownCode([] { CreatePersistentObject(MakeClassTag("None"), 1); }), kErrNewerOrCorrupt);
    // The first letter goes to the highest byte: P is 0x50, a 0x61, g 0x67 and e 0x65. In a
    // little-endian file the letters therefore stand in reverse.
    EXPECT_EQ(MakeClassTag("Page"), 0x50616765u);
}

} // namespace

namespace
{

// The fuzz target's seeds must stay archives that open.
TEST_F(ArchiveReaderTest, FuzzSeedsOpen)
{
    const std::filesystem::path folder =
        std::filesystem::path(QUORV_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "ArchiveReaderFuzz";
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        EXPECT_EQ(ReadCode(ReadFile(entry.path())), 0) << entry.path();
        ++seeds;
    }
    // An empty folder would pass the loop without a single check, so a least number of seeds is
    // asked for.
    EXPECT_GE(seeds, 5u);
}

} // namespace
