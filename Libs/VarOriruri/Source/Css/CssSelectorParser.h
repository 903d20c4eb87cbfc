#pragma once
// Parses the prelude of a style rule into its selectors.
#include "Css/CssEngine.h"
#include "Css/CssParser.h"

#include <memory>
#include <vector>

class CCssSelectorParser
{
public:
    explicit CCssSelectorParser(const CCssParser& parser) : m_parser(parser) {}

    // The selector list of a prelude; false when any selector of the list is invalid (the whole
    // rule is then dropped, as CSS requires), with `error` saying why.
    bool Parse(CssTokenRange prelude, std::vector<std::unique_ptr<CCssEngine::CssSelector>>& selectors,
               const char*& error) const;

private:
    bool ParseSelector(CssTokenRange range, CCssEngine::CssSelector& selector, const char*& error) const;
    bool ParseCompound(uint32_t& i, uint32_t last, CCssEngine::CssCompoundSelector& compound,
                       uint64_t& specificity, const char*& error) const;

    const CCssParser& m_parser;
};
