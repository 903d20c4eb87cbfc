// Which annotations only rules read an expression may read, and which ones
// a copy made now carries.
#include "Checking/CopyAnnotations.h"
#include "Checking/PageCheckWatch.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{

// Runs a table of XPath expressions through ReadCopyAnnotations and compares the bit mask it
// returns, then follows GetCopyAnnotationsToWrite as scopes open and close. A named qvx- attribute
// gives the bit of its group, or 0 when it has none, as with qvx-acc-name. A wildcard filtered by
// a name prefix gives the groups with a name under that prefix: 'qvx-l' covers qvx-line and
// qvx-longest-sentence, so two bits. A wildcard or variable that the prefix does not settle gives
// the full mask.
TEST(CopyAnnotations, AnnotationsAnExpressionMayRead)
{
    const struct
    {
        std::wstring_view expression;
        uint8_t read;
    } cases[] = {
        // Named.
        {L"//p[@qvx-longest-sentence > 30]", kLongestRuns},
        {L"//p[@qvx-line > 3 and @qvx-col = 1]", kPositions},
        {L"//qvx-linksin/qvx-link[@broken-anchor]", 0},
        {L"count(//*[@qvx-endtag-line = 0])", kEndTagPositions},
        {L"//td/attribute::qvx-endtag-col", kEndTagPositions},
        {L"//td[@qvx-text-type = 2]", kTextTypes},
        {L"//img[contains(@qvx-text-classification-alt, 'x')]", kTextClasses},
        {L"//*[@qvx-acc-role = 'link'][not(@qvx-acc-name)]", 0},
        {L"count(//img)", 0},
        // Wildcards that a name prefix picks from.
        {L"/doc/@*[starts-with(name(), 'qvx-err-phrase')]", 0},
        {L"//*/@*[ starts-with( local-name(), \"qvx-text\" ) ]", kTextTypes | kTextClasses},
        {L"//*/@*[starts-with(name(), 'qvx-text-classification-al')]", kTextClasses},
        {L"//*/@*[starts-with(name(), 'qvx-l')]", kPositions | kLongestRuns},
        {L"//*/@*[starts-with(name(), 'qvx-')]", kAllCopyAnnotations},
        // Wildcards that may read any attribute, and variables.
        {L"count(//@*)", kAllCopyAnnotations},
        {L"count(@ *)", kAllCopyAnnotations},
        {L"//a/attribute::node()", kAllCopyAnnotations},
        {L"//*[@*[starts-with(name(), 'aria-')] and @*]", kAllCopyAnnotations},
        {L"//@*[starts-with(name(), 'aria-') and . = '']", kAllCopyAnnotations},
        {L"$nodes/@title", kAllCopyAnnotations},
    };
    for (const auto& [expression, read] : cases)
        EXPECT_EQ(ReadCopyAnnotations(expression), read) << std::wstring(expression);
}

TEST(CopyAnnotations, ScopesNarrowWhatCopiesCarryUnlessWatched)
{
    // With no scope open, copies carry the full set, so narrowing has to be asked for.
    EXPECT_EQ(GetCopyAnnotationsToWrite(), kAllCopyAnnotations);
    {
        const CCopyAnnotationScope outer(kTextTypes);
        EXPECT_EQ(GetCopyAnnotationsToWrite(), kTextTypes);
        {
            const CCopyAnnotationScope inner(0);
            EXPECT_EQ(GetCopyAnnotationsToWrite(), 0);
            // The watch is declared after the inner scope and lifts its 0 to the full set. It is
            // destroyed before that scope, so the next check outside the block sees the outer mask
            // again.
            const CPageCheckWatch watch([](const CValidator&) {});
            EXPECT_EQ(GetCopyAnnotationsToWrite(), kAllCopyAnnotations);
        }
        EXPECT_EQ(GetCopyAnnotationsToWrite(), kTextTypes);
    }
    EXPECT_EQ(GetCopyAnnotationsToWrite(), kAllCopyAnnotations);
}

} // namespace
