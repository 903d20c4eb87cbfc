#pragma once
// Rules of a style sheet: style rules, at-rules and the keyframe blocks inside @keyframes.
#include "Css/CssEngine.h"
#include "Css/CssSelector.h"

#include <cstdint>
#include <memory>
#include <vector>

// One declaration of a block.
struct CssDeclaration
{
    utfstring name;  // lower case, except custom properties ("--main-color"), which keep their case
    utfstring value; // the value as written, trimmed, without "!important"
    bool important = false;
    uint32_t line = 0;
    uint32_t column = 0;
};

class CCssEngine::CssRule
{
public:
    // Rule kinds: 1 for a style rule, the at-rule numbers of the vocabulary for known at-rules, and
    // the negative kinds below for the rest.
    static constexpr int32_t kStyleRule = 1;
    static constexpr int32_t kUnknownAtRule = -1;
    static constexpr int32_t kKeyframe = -2;

    explicit CssRule(int32_t kind) : kind(kind) {}
    virtual ~CssRule() = default;
    CssRule(const CssRule&) = delete;
    CssRule& operator=(const CssRule&) = delete;

    int32_t kind;
    uint32_t line = 0;
    uint32_t column = 0;
};

class CCssEngine::CssStyleRule : public CCssEngine::CssRule
{
public:
    CssStyleRule() : CssRule(kStyleRule) {}

    std::vector<std::unique_ptr<CssSelector>> selectors;
    std::vector<CssDeclaration> declarations;
    uint32_t useCount = 0;
    // The conditional at-rule (@media, @supports, @document) the rule sits in, or null.
    const CssAtRule* condition = nullptr;
};

class CCssEngine::CssAtRule : public CCssEngine::CssRule
{
public:
    explicit CssAtRule(int32_t kind) : CssRule(kind) {}

    utfstring name;    // "@media", lower case
    utfstring prelude; // as written, trimmed
    bool hasBlock = false;
    std::vector<CssDeclaration> declarations;         // @font-face, @page and the like
    std::vector<std::shared_ptr<CssRule>> childRules; // @media, @supports, @keyframes and the like
    const CssAtRule* condition = nullptr;
};

// One block of a @keyframes rule ("from", "50%").
class CCssEngine::CssKeyframeRule : public CCssEngine::CssRule
{
public:
    CssKeyframeRule() : CssRule(kKeyframe) {}

    utfstring keyText;
    std::vector<CssDeclaration> declarations;
};
