// Which parts of the link records an expression names, and which
// expressions may read records they do not name.
#include "Checking/LinkRecordReaders.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{

// Checks two questions asked of an expression's text: NamedLinkRecordParts tells which link
// records it names, as a set of bits, and MayReachUnnamedElements tells whether it could read
// records without naming them.
TEST(LinkRecordReaders, PartsAnExpressionNames)
{
    // A bare qvx-link names neither direction and so counts as both, while the attribute
    // qvx-link-type only begins with the same letters and gives 0.
    const struct
    {
        std::wstring_view expression;
        uint8_t parts;
    } cases[] = {
        {L"//qvx-linksin/qvx-link[@broken-anchor]", kLinksInRecords},
        {L"count(/doc/qvx-linksout/qvx-link)", kLinksOutRecords},
        {L"//qvx-linksin | //qvx-linksout", kAllLinkRecords},
        {L"//qvx-link[@anchor]", kAllLinkRecords},
        {L"/doc[@qvx-link-type = 1]", 0},
        {L"count(//img)", 0},
    };
    for (const auto& [expression, parts] : cases)
        EXPECT_EQ(NamedLinkRecordParts(expression), parts) << std::wstring(expression);
}

TEST(LinkRecordReaders, ExpressionsThatMayReachElementsTheyDoNotName)
{
    for (const std::wstring_view blind :
         {L"count(//img)", L"count(//a[@href])", L"@qvx-word-count", L"/doc[@qvx-word-count]"})
        EXPECT_FALSE(MayReachUnnamedElements(blind)) << std::wstring(blind);
    // Wildcards, string values, text() and variables can take in a record's content without
    // spelling its name.
    for (const std::wstring_view reaching :
         {L"count(//*)", L"string-length(.)", L"sum(//@content-length)", L"count(descendant::a)",
          L"normalize-space(/doc)", L"count(//text())", L"count($nodes)"})
        EXPECT_TRUE(MayReachUnnamedElements(reaching)) << std::wstring(reaching);
}

} // namespace
