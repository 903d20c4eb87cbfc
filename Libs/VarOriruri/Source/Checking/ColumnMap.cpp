/*
 * Keeps a running shift per line, so that a lookup needs just the nearest change at or before the
 * column.
 */
#include "Checking/ColumnMap.h"

#include <algorithm>

void CColumnMap::Add(int line, int copyColumn, int copyLength, int pageLength)
{
    // The shift starts again at 0 on each new line.
    const int before =
        !m_changes.empty() && m_changes.back().m_line == line ? m_changes.back().m_shiftAfter : 0;
    m_changes.push_back({line, copyColumn, copyLength, before, before + copyLength - pageLength});
}

int CColumnMap::PageColumn(int line, int copyColumn) const
{
    const int offset = copyColumn - 1;
    // The last change on the line that begins at or before the column.
    const auto after = std::upper_bound(
        m_changes.begin(), m_changes.end(), std::pair{line, offset},
        [](const std::pair<int, int>& at, const CChange& change) {
            return at.first < change.m_line || (at.first == change.m_line && at.second < change.m_copyColumn);
        });
    if (after == m_changes.begin() || (after - 1)->m_line != line)
        return copyColumn;
    const CChange& change = *(after - 1);
    // One character at offset 3 replaced by five gives a shift of 4: copy column 6 lies inside and
    // maps to 4, copy column 10 maps to 6.
    const int pageOffset = offset < change.m_copyColumn + change.m_copyLength
                               ? change.m_copyColumn - change.m_shiftBefore
                               : offset - change.m_shiftAfter;
    return std::max(pageOffset, 0) + 1;
}
