// The page setup of a site map: its drawing size and its stored record in
// both schemas.
#include "Maps/PageSetup.h"
#include "Maps/MapStyleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using PageSetupTest = MapArchiveFixture;

// The values of a setup that nobody has changed. It is applied to a setup that was read back, so
// it checks the defaults and their way through the archive together.
void ExpectDefaultValues(const CPageSetup& setup)
{
    EXPECT_EQ(setup.m_value1, 1);
    EXPECT_EQ(setup.m_value2, 1);
    EXPECT_EQ(setup.m_value3, -2);
    EXPECT_EQ(setup.m_values4to9, (std::array<int32_t, 6>{1, 0, 5, 2, 0, 4}));
}

TEST_F(PageSetupTest, TheDrawingSizeGrowsToTheLargestExtent)
{
    CPageSetup setup;
    // A new setup has no rectangle. ResetDrawingSize makes one, and until then ExtendDrawingSize
    // has nothing to extend.
    EXPECT_EQ(setup.GetDrawingSize(), nullptr);
    setup.ExtendDrawingSize(800, 600); // no rectangle: nothing
    EXPECT_EQ(setup.GetDrawingSize(), nullptr);

    setup.ResetDrawingSize();
    setup.ExtendDrawingSize(800, 600);
    EXPECT_EQ(setup.GetDrawingSize()->right, 800);
    EXPECT_EQ(setup.GetDrawingSize()->bottom, 600);
    // Width and height grow separately: 800 by 600 and then 500 by 900 give 800 by 900, a size
    // that neither call passed.
    setup.ExtendDrawingSize(500, 900);
    EXPECT_EQ(setup.GetDrawingSize()->right, 800);
    EXPECT_EQ(setup.GetDrawingSize()->bottom, 900);
    EXPECT_EQ(setup.ResetDrawingSize()->right, 0);
}

TEST_F(PageSetupTest, ASetupRoundTripsWithItsDrawingSize)
{
    CPageSetup setup;
    setup.m_value1 = 3;
    // -70000 does not fit into 16 bits, so it only survives if this value is stored with 32.
    setup.m_value3 = -70000;
    setup.m_values4to9 = {9, 8, 7, 6, 5, 4};
    // The pointer leads to the setup's own rectangle, so left and top can be set through it.
    // ExtendDrawingSize changes only right and bottom and leaves them as they are.
    RECT* size = setup.ResetDrawingSize();
    size->left = 1;
    size->top = 2;
    setup.ExtendDrawingSize(1234, 5678);

    const auto back = RoundTrip(setup);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_value1, 3);
    EXPECT_EQ(back->m_value2, 1);
    EXPECT_EQ(back->m_value3, -70000);
    EXPECT_EQ(back->m_values4to9, (std::array<int32_t, 6>{9, 8, 7, 6, 5, 4}));
    ASSERT_NE(back->GetDrawingSize(), nullptr);
    EXPECT_EQ(back->GetDrawingSize()->left, 1);
    EXPECT_EQ(back->GetDrawingSize()->top, 2);
    EXPECT_EQ(back->GetDrawingSize()->right, 1234);
    EXPECT_EQ(back->GetDrawingSize()->bottom, 5678);
}

TEST_F(PageSetupTest, NoDrawingSizeIsStoredAsZerosAndReadAsARectangle)
{
    CPageSetup setup;
    const auto back = RoundTrip(setup);
    ASSERT_NE(back, nullptr);
    ExpectDefaultValues(*back);
    // The record has no mark for a missing rectangle, so null does not survive a round trip. After
    // reading, an empty size shows as zeros and not as a null pointer.
    ASSERT_NE(back->GetDrawingSize(), nullptr);
    EXPECT_EQ(back->GetDrawingSize()->right, 0);
    EXPECT_EQ(back->GetDrawingSize()->bottom, 0);
}

// A hand-built record of the schema: schema 1 starts with three texts and four
// discarded numbers and has no reserved blocks; schema 2 ends with two.
std::string Record(uint16_t schema, const std::string& reserved = "")
{
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t entry = b.Begin(CPageSetup::kClassTag, schema);
    if (schema == 1)
    {
        b.Text("printer");
        b.Text("paper");
        b.Text("tray");
        // 77 appears in no expected value, so a reader that failed to skip these numbers would be
        // noticed.
        for (int i = 0; i < 4; ++i)
            b.Short(77);
    }
    if (schema >= 1)
    {
        b.Short(0x0002);
        // Read as a signed 16-bit number this would be -1; the test expects 65535, so the value
        // must be widened without its sign.
        b.Short(0xFFFF);
        b.Int(static_cast<uint32_t>(-3));
        for (uint16_t value : {11, 12, 13, 14, 15, 16})
            b.Short(value);
        // The sides are stored as left, top, right and bottom, which makes the size 640 by 480.
        for (uint32_t side : {0u, 0u, 640u, 480u})
            b.Int(side);
    }
    if (schema >= 2)
    {
        // The reader has to step over the bytes of the first block; the test passes some text so
        // that the block is not empty.
        b.Text(reserved);
        b.Int(0);
    }
    b.End(entry);
    return b.Finish();
}

TEST_F(PageSetupTest, EverySchemaReadsTheSameValues)
{
    for (const uint16_t schema : {1, 2})
    {
        SCOPED_TRACE(schema);
        const auto setup = ReadRoot<CPageSetup>(Record(schema, "reserved bytes"));
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->m_value1, 2);
        // 16-bit values fill the low half of their fields only.
        EXPECT_EQ(setup->m_value2, 0xFFFF);
        EXPECT_EQ(setup->m_value3, -3);
        EXPECT_EQ(setup->m_values4to9, (std::array<int32_t, 6>{11, 12, 13, 14, 15, 16}));
        ASSERT_NE(setup->GetDrawingSize(), nullptr);
        EXPECT_EQ(setup->GetDrawingSize()->right, 640);
        EXPECT_EQ(setup->GetDrawingSize()->bottom, 480);
    }
}

TEST_F(PageSetupTest, ANewerSchemaIsRefused)
{
    // For schema 3 Record writes the same fields as for schema 2, so the number in the record's
    // head alone must cause the refusal. ReadCode gives the code of the error raised.
    EXPECT_EQ(ReadCode(Record(3)), 0xE000F);
}
} // namespace
