#pragma once
// STAND-IN, until page checking is built: the start-up and shut-down hooks
// of text analysis, which have no work to do. Text analysis's own unit
// replaces this file.
class CTextAnalysis
{
public:
    static void Init() {}
    static void Term() {}
};
