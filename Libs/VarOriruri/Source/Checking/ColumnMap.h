#pragma once
// Where the columns of a changed copy of a page lie in the page itself. The
// validator parses a copy of the page with some text put in or replaced (a
// document type in front of a fragment, character references spelled out);
// the parser's positions are in the copy and are mapped back through this.
#include <vector>

class CColumnMap
{
public:
    // Text of `copyLength` characters at 0-based character `copyColumn` of
    // `line` in the copy stands for `pageLength` characters of the page.
    // Changes are added in the order of the copy (by line, then column).
    void Add(int line, int copyColumn, int copyLength, int pageLength);

    // The page's 1-based column for a 1-based column of the copy; a column
    // inside changed text maps to where that text began in the page.
    int PageColumn(int line, int copyColumn) const;

    bool Empty() const { return m_changes.empty(); }
    bool operator==(const CColumnMap&) const = default;

private:
    struct CChange
    {
        int m_line;
        int m_copyColumn;
        int m_copyLength;
        // Characters the copy has more than the page on this line before
        // and after this change.
        int m_shiftBefore;
        int m_shiftAfter;
        bool operator==(const CChange&) const = default;
    };
    std::vector<CChange> m_changes;
};
