#pragma once
// Selectors of style rules: simple selectors grouped into compounds, compounds joined by combinators.
#include "Css/CssEngine.h"
#include "Foundation/LogContext.h"

#include <cstdint>
#include <memory>
#include <vector>

// One simple selector: a type or universal selector, an id, a class, an attribute selector, a
// pseudo-class or a pseudo-element. It keeps its own source text.
class CCssEngine::CssSimpleSelector
{
public:
    enum class Kind : uint8_t
    {
        Type,
        Universal,
        Id,
        Class,
        Attribute,
        PseudoClass,
        PseudoElement,
    };

    CssSimpleSelector(Kind kind, utfstring name, utfstring text)
        : kind(kind), name(std::move(name)), text(std::move(text))
    {
    }

    const utfstring& GetText() const { return text; }

    Kind kind;
    // Type: the element name (lower case); Id and Class: the name as written; Attribute: the attribute
    // name; pseudo-classes and pseudo-elements: the text that opens them (":hover", ":nth-child(").
    utfstring name;
    utfstring text;           // the selector as written, escapes resolved ("#main", ":nth-child(2n+1)")
    double level = 0;         // CSS level of a known pseudo-class or pseudo-element, else 0
    uint8_t pseudoNumber = 0; // its number in the vocabulary, else 0
};

class CCssEngine::CssCompoundSelector
{
public:
    enum Combinator : int32_t
    {
        None = 0,
        Descendant = 1,
        Child = 2,
        NextSibling = 3,
        SubsequentSibling = 4,
    };

    std::vector<std::shared_ptr<CssSimpleSelector>> parts;
    int32_t combinator = None; // how this compound joins the next one
};

class CCssEngine::CssSelector
{
public:
    std::vector<CssCompoundSelector> compounds;
    uint64_t specificity = 0; // ids << 32 | classes << 16 | types
    uint64_t reserved = 0;
    OsString xpath;
    // Matching statistics, kept by the code that matches selectors against documents.
    CLogTimer timer;
    int64_t calls = 0;
    int64_t matches = 0;
    int64_t xpaths = 0;
};
