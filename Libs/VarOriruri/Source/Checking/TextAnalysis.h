#pragma once
// STAND-IN, until text analysis is built: the start-up and shut-down hooks
// and the per-element interface the page validator's copy builder drives.
// It measures nothing, so the copy carries no text statistics yet. Text
// analysis's own unit replaces this file.
#include "Platform/StringTypes.h"

#include <cstdint>

// What the analysis learnt of one element's text when the element closes.
struct CTextStatistics
{
    int64_t characters = 0;
    int64_t longestParagraph = 0;
    int64_t longestSentence = 0;
    int64_t longestWord = 0;
    // Space-separated class names of the text (UTF-8).
    utfstring classNames;
    bool hasText = false;
    uint32_t textType = 0;

    uint32_t GetTextType() const { return textType; }
};

class CTextAnalysis
{
public:
    static void Init() {}
    static void Term() {}

    void SetLanguage(const utfstring& /*language*/) {}
    // The position packs the line (low 32 bits) and the column with the
    // scripted-pass flag (high 32 bits).
    void StartElement(uint64_t /*position*/, uint32_t /*elementCode*/) {}
    CTextStatistics EndElement() { return {}; }
    void AppendText(const OsString& /*text*/) {}
};
