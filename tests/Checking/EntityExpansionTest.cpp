// The bound on what a page's own entities expand to.
#include "Checking/EntityExpansion.h"
#include "Checking/CheckingTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{

// Checks the number EstimateEntityExpansion gives for the entity references in a page's text. The
// expected value is a sum over references, each at the expanded size of its entity, and
// kUnbounded, the largest 64-bit value, stands for a cycle or a SHORTREF declaration.
constexpr uint64_t kUnbounded = std::numeric_limits<uint64_t>::max();

TEST(EntityExpansion, CountsReferencesAtTheSizeOfTheirEntities)
{
    struct Case
    {
        const char* content;
        uint64_t expected;
    };
    // In the third case b's value is 11 characters long and its two references to a add 2 * 2, so
    // b counts 15. It is used twice, and a is referenced twice inside the declaration: 4 + 30 =
    // 34.
    const Case cases[] = {
        {"<p>no entities &amp; &nbsp;</p>", 0},
        {"<!DOCTYPE x [<!ENTITY a \"abc\">]><p>&a;&a; &a</p>", 3 * 3},
        // An entity counts its value's text and its references expanded; the
        // references in declarations count too.
        {"<!DOCTYPE x [<!ENTITY a 'ab'><!ENTITY b \"&a;&a;&#65;\">]><p title='&b;'>&b;</p>",
         2 * 2 + 2 * (11 + 4)},
        {"<!doctype x [<!entity % p \"xyz\"> %p;]>", 3},
        {"<!DOCTYPE x [<!ENTITY c CDATA \"12345\">]>&c;", 5},
        {"<!DOCTYPE x [<!ENTITY #DEFAULT \"1234\">]>&unknown;", 4},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]>&e;", 0},
        {"<!DOCTYPE x [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>&a;", kUnbounded},
        {"<!DOCTYPE x [<!SHORTREF m \"&#RS;\" a>]>", kUnbounded},
        {"<!DOCTYPE x [<!ENTITY a \"unclosed>]>&a;", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstimateEntityExpansion(c.content), c.expected) << c.content;
}

TEST(EntityExpansion, BillionLaughsIsHuge)
{
    for (const bool xml : {false, true})
        EXPECT_GE(EstimateEntityExpansion(BillionLaughsPage(xml)), 20000000000u);
}

} // namespace
