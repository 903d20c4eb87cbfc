// Cross-checks our CSS vocabulary against public machine-readable lists (the npm packages @webref/css,
// mdn-data and css-color-names). scripts/css-vocabulary-check.sh installs them and runs this test with
// QUORV_CSS_LISTS pointing at their node_modules folder; without it the test is skipped. Every name of
// ours that the lists lack must appear, with its reason, in data/vocabulary-differences.json.
#include "Css/CssVocabulary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace
{

using nlohmann::json;
namespace fs = std::filesystem;

// Lowers ASCII letters only and ignores the locale; bytes outside A to Z, UTF-8 ones included,
// pass through unchanged.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

// A file that cannot be opened records a failure but returns an empty object, so a later at() on
// it throws. Malformed JSON makes parse throw.
json Load(const fs::path& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return in ? json::parse(in) : json::object();
}

// Returns the names recorded for one group and fails for a name whose reason is empty. A group
// absent from the file makes at() throw.
std::set<std::string> Keys(const json& differences, const char* group)
{
    std::set<std::string> keys;
    for (const auto& [key, reason] : differences.at(group).items())
    {
        EXPECT_FALSE(reason.get<std::string>().empty()) << key;
        keys.insert(key);
    }
    return keys;
}

// Loads the public lists and the recorded differences afresh for each test. The vocabulary tests
// compare the names missing from the lists with the recorded ones for equality, so a recorded name
// that is no longer missing fails as well.
class CssVocabularyCrossCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* folder = std::getenv("QUORV_CSS_LISTS");
        // Only this one file is probed; if another list is absent, Load reports it as a failure
        // instead of a skip.
        if (!folder || !fs::exists(fs::path(folder) / "@webref/css/css.json"))
            GTEST_SKIP() << "set QUORV_CSS_LISTS (scripts/css-vocabulary-check.sh does) to cross-check";
        const fs::path root(folder);
        m_webref = Load(root / "@webref/css/css.json");
        m_mdnProperties = Load(root / "mdn-data/css/properties.json");
        m_mdnAtRules = Load(root / "mdn-data/css/at-rules.json");
        m_mdnSelectors = Load(root / "mdn-data/css/selectors.json");
        m_colors = Load(root / "css-color-names/css-color-names.json");
        // The differences come from our source tree, not from the folder with the installed
        // packages.
        m_differences = Load(fs::path(QUORV_TEST_SOURCE_DIR) / "Css/data/vocabulary-differences.json");
    }

    // Collects the lowercased "name" of the entries in one top-level array of the webref list.
    std::set<std::string> WebrefNames(const char* group) const
    {
        std::set<std::string> names;
        for (const json& entry : m_webref.at(group))
            names.insert(Lower(entry.at("name").get<std::string>()));
        return names;
    }

    json m_webref, m_mdnProperties, m_mdnAtRules, m_mdnSelectors, m_colors, m_differences;
};

TEST_F(CssVocabularyCrossCheck, PropertiesAndDescriptors)
{
    // A property is known if either source has it, so the two lists are merged.
    std::set<std::string> properties = WebrefNames("properties");
    for (const auto& [name, value] : m_mdnProperties.items())
        properties.insert(Lower(name));
    // Descriptors are keyed by rule and name with a dot between, such as "@font-face.src", to
    // match the form used in our property table.
    std::set<std::string> descriptors;
    for (const json& rule : m_webref.at("atrules"))
        for (const json& d : rule.at("descriptors"))
            descriptors.insert(
                Lower(rule.at("name").get<std::string>() + "." + d.at("name").get<std::string>()));
    for (const auto& [rule, value] : m_mdnAtRules.items())
        if (value.contains("descriptors"))
            for (const auto& [d, unused] : value.at("descriptors").items())
                descriptors.insert(Lower(rule + "." + d));

    std::set<std::string> missingProperties, missingDescriptors;
    for (const auto& [name, info] : CssPropertyTable)
    {
        // Names without a dot are checked as properties, and those starting with "@" as
        // descriptors. Names such as "mf.width" meet neither condition and are not checked here.
        if (name.find('.') == std::string::npos && !properties.count(name))
            missingProperties.insert(name);
        // Page-context names are properties allowed in @page, checked as properties above by their plain
        // twin.
        else if (name[0] == '@' && name.rfind("@page.", 0) != 0 && !descriptors.count(name))
            missingDescriptors.insert(name);
    }
    EXPECT_EQ(missingProperties, Keys(m_differences, "properties"));
    EXPECT_EQ(missingDescriptors, Keys(m_differences, "descriptors"));
}

TEST_F(CssVocabularyCrossCheck, AtRulesAndSelectors)
{
    std::set<std::string> atRules = WebrefNames("atrules");
    for (const auto& [name, value] : m_mdnAtRules.items())
        atRules.insert(Lower(name));
    std::set<std::string> missingAtRules;
    for (const auto& [name, number] : CssAtRuleTable)
        if (!atRules.count(name))
            missingAtRules.insert(name);
    EXPECT_EQ(missingAtRules, Keys(m_differences, "atRules"));

    std::set<std::string> selectors = WebrefNames("selectors");
    for (const auto& [name, value] : m_mdnSelectors.items())
        selectors.insert(Lower(name));
    std::set<std::string> missingSelectors;
    for (const auto& [text, info] : CssPseudoClassTable)
    {
        // Our table ends functional selectors with an open bracket and the lists close it, so
        // ":host(" is looked up as ":host()". A miss is still recorded in our own spelling.
        const std::string name = text.back() == '(' ? text + ")" : text;
        if (!selectors.count(name))
            missingSelectors.insert(text);
    }
    EXPECT_EQ(missingSelectors, Keys(m_differences, "selectors"));
}

TEST_F(CssVocabularyCrossCheck, KeywordsAndFunctions)
{
    // A keyword counts as known when a value syntax of the lists names it.
    std::set<std::string> words;
    // Picks out runs of letters, digits and hyphens. From "[ auto | <length> ]{1,2}" it takes
    // auto, length, 1 and 2, so type names and numbers count as known words too.
    const std::regex word("[-a-z0-9]+");
    auto addSyntax = [&](const json& entry)
    {
        // Entries may lack a syntax or hold something other than a string there, and
        // get<std::string>() would throw on that.
        if (entry.contains("syntax") && entry.at("syntax").is_string())
        {
            const std::string syntax = Lower(entry.at("syntax").get<std::string>());
            for (std::sregex_iterator it(syntax.begin(), syntax.end(), word), end; it != end; ++it)
                words.insert(it->str());
        }
        // Keywords may also be listed by name under "values", beside or instead of the syntax.
        if (entry.contains("values"))
            for (const json& v : entry.at("values"))
                words.insert(Lower(v.at("name").get<std::string>()));
    };
    for (const char* group : {"properties", "types", "functions"})
        for (const json& entry : m_webref.at(group))
            addSyntax(entry);
    for (const json& rule : m_webref.at("atrules"))
        for (const json& d : rule.at("descriptors"))
            addSyntax(d);
    // The entry names are not added here, only the words in their syntaxes.
    for (const auto& [name, value] : m_mdnProperties.items())
        addSyntax(value);

    std::set<std::string> missingKeywords;
    for (const auto& [keyword, number] : CssKeywordTable)
        if (!words.count(keyword))
            missingKeywords.insert(keyword);
    EXPECT_EQ(missingKeywords, Keys(m_differences, "keywords"));

    const std::set<std::string> functions = WebrefNames("functions");
    std::set<std::string> missingFunctions;
    for (const auto& [name, group] : CssFunctionTable)
    {
        // Drops the open bracket that ends our function names. "calc(" is then known either as the
        // listed function "calc()" or as the bare word "calc" in a syntax.
        const std::string bare = name.substr(0, name.size() - 1);
        if (!functions.count(name + ")") && !words.count(bare))
            missingFunctions.insert(name);
    }
    EXPECT_EQ(missingFunctions, Keys(m_differences, "functions"));
}

// Goes from the public list to our table, so colours that only we have are not looked at.
TEST_F(CssVocabularyCrossCheck, NamedColoursMatchExactly)
{
    size_t named = 0;
    for (const auto& [name, hex] : m_colors.items())
    {
        const uint32_t* ours = FindCssEntry(CssColorTable, name);
        ASSERT_NE(ours, nullptr) << name;
        // The list writes colours as "#rrggbb"; the hash sign is cut off before the hex digits are
        // parsed.
        const uint32_t rgb = static_cast<uint32_t>(std::stoul(hex.get<std::string>().substr(1), nullptr, 16));
        // Our table keeps red in the lowest byte and full alpha in the highest, so red and blue
        // change places. "#ff0000" parses to 0xFF0000, the shift by 16 leaves 0xFF, and the result
        // is 0xFF0000FF.
        const uint32_t expected = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
        EXPECT_EQ(*ours, expected) << name;
        ++named;
    }
    // Without a count, an empty list would pass, as the loop would check nothing.
    EXPECT_EQ(named, 148u);
}

} // namespace
