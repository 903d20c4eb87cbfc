/*
 * Checks that property list values survive being written as XML and read back, and that other
 * input gives no value at all. Failure in either direction is an empty optional, so a caller never
 * gets part of a document.
 */
#include "Schedules/PropertyListFile.h"

#include <gtest/gtest.h>

namespace
{
// Adds the XML header and the plist element, so that a case consists of the value alone.
std::optional<PropertyListValue> Parse(const std::string& body)
{
    return PropertyListFile::Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" +
                                   body + "</plist>");
}

TEST(PropertyListFile, WritesAndReadsBackAlike)
{
    // The carriage return must be written as a character reference, because XML parsers turn a raw
    // one into a line feed. 1 << 40 needs more than 32 bits.
    const PropertyListValue value(PropertyListValue::Dictionary{
        {"Label", "com.quorvane.Quorv.scheduledscan01"},
        {"ProgramArguments",
         PropertyListValue::Array{"/usr/bin/quorv", "-automap", "/r/a <b> & \"c\" 'd'\r.site"}},
        {"StartCalendarInterval",
         PropertyListValue::Array{PropertyListValue::Dictionary{{"Weekday", 1}, {"Hour", 9}}}},
        {"Empty", ""},
        {"Negative", int64_t{-1}},
        {"Large", int64_t{1} << 40},
        {"caf\u00e9", "\u2026"},
    });
    const std::optional<std::string> text = PropertyListFile::Serialise(value);
    ASSERT_TRUE(text);
    EXPECT_EQ(PropertyListFile::Parse(*text), value);
}

TEST(PropertyListFile, TextsXmlCannotHoldAreNotWritten)
{
    // The z after each escape is no hexadecimal digit and so ends it.
    for (const char* bad : {"a\x01z", "a\x7fz", "a\xffz"})
        EXPECT_FALSE(PropertyListFile::Serialise(PropertyListValue::Array{bad})) << bad;
}

TEST(PropertyListFile, AnythingElseReadsAsNothing)
{
    // Integers must be bare digits within 64 bits: a leading space, a trailing letter, no digits,
    // or twenty nines are refused.
    const char* const bad[] = {
        "",
        "<dict><key>a</key></dict>", // a key without a value
        "<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>", // a key twice
        "<dict><string>a</string><integer>1</integer></dict>",                           // no key
        "<integer>12x</integer>",
        "<integer> 12</integer>",
        "<integer></integer>",
        "<integer>99999999999999999999</integer>",
        "<real>1.5</real>",
        "<true/>",
        "<array><integer>1</integer>text</array>",
        "<array/><array/>",
        "<string>a<b/></string>",
        "<string>&ent;</string>",
    };
    for (const char* body : bad)
        EXPECT_FALSE(Parse(body)) << body;
    EXPECT_FALSE(PropertyListFile::Parse("<dict/>"));               // no plist element
    EXPECT_FALSE(PropertyListFile::Parse("<plist><dict></plist>")); // not XML
    EXPECT_EQ(Parse("<array><!-- a note --><integer>7</integer></array>"),
              PropertyListValue(PropertyListValue::Array{7}));
}

TEST(PropertyListFile, EntitiesAreNotExpanded)
{
    // &c; would grow to 8 x 10 x 10 = 800 characters, and &x; names a local file. The document is
    // refused as a whole.
    const std::string doc =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<plist><array><string>&c;</string><string>&x;</string></array></plist>";
    EXPECT_FALSE(PropertyListFile::Parse(doc));
}

TEST(PropertyListFile, DepthAndSizeAreBounded)
{
    // Well formed, so the depth of 40 is what fails; the four levels below pass.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<array>";
    for (int i = 0; i < 40; ++i)
        deep += "</array>";
    EXPECT_FALSE(Parse(deep));
    std::string shallow = "<array><array><dict><key>k</key><array/></dict></array></array>";
    EXPECT_TRUE(Parse(shallow));
    // The text alone reaches the limit, and the tags around it exceed it.
    EXPECT_FALSE(Parse("<string>" + std::string(PropertyListFile::kMaximumBytes, 'a') + "</string>"));
}
} // namespace
