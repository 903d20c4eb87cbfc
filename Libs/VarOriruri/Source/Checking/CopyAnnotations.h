#pragma once
// The annotations of the copy's elements that only rules read: the start and
// end tags' positions, the text type, the longest paragraph, sentence and
// word, and the text classes of an element's text and of its attribute
// texts. The page check reads none of them itself (it reads an element's
// position from the element's stamp, see NodePosition.h), and a crawl frees
// each copy after its check, so a crawl's copies carry only those that its
// rules, statistics rules and link rules may read (a large page's copy holds
// more of these than of every other attribute). Elsewhere (a page checked
// again, tests) and while a page-check watch lives, every copy carries all of
// them. The copy's root element always carries its own, and an element
// checked inline (a style sheet's, an image's) its positions.
#include <cstdint>
#include <string_view>

class CRuleSet;

inline constexpr uint8_t kEndTagPositions = 1; // qvx-endtag-line, qvx-endtag-col
inline constexpr uint8_t kTextTypes = 2;       // qvx-text-type
inline constexpr uint8_t kLongestRuns = 4;     // qvx-longest-paragraph, -sentence, -word
inline constexpr uint8_t kTextClasses = 8;     // qvx-text-classification, qvx-text-classification-*
inline constexpr uint8_t kPositions = 16;      // qvx-line, qvx-col
inline constexpr uint8_t kAllCopyAnnotations = 31;

// The annotations an XPath expression may read: those whose attribute names
// it names, and every one when it may read attributes without naming them
// (an attribute wildcard or node test, unless a name prefix picks them, or a
// variable).
uint8_t ReadCopyAnnotations(std::wstring_view expression);

// The annotations the rule set's page rules (predicates and message tests),
// statistics rules and link rules may read.
uint8_t GetRuleSetCopyAnnotations(const CRuleSet& ruleSet);

// The annotations a copy made now carries: every one outside a crawl's scope
// and while a page-check watch lives, else those of the scope.
uint8_t GetCopyAnnotationsToWrite();

// While it lives, copies carry only the annotations given (a crawl's:
// those its rule set may read). Restores the ones before it when it goes.
class CCopyAnnotationScope
{
public:
    explicit CCopyAnnotationScope(uint8_t annotations);
    ~CCopyAnnotationScope();
    CCopyAnnotationScope(const CCopyAnnotationScope&) = delete;
    CCopyAnnotationScope& operator=(const CCopyAnnotationScope&) = delete;

private:
    uint8_t m_before;
};
