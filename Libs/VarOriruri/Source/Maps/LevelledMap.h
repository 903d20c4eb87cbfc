#pragma once
// The base of the drawn maps that lay the page tree out to a depth limit
// and switch from one arrangement to another at a level (isometric, grid,
// 3-D buttons): both numbers are stored after the site map's record, and
// streams of schema 1 or lower hold numbers after them that are read and
// dropped.
#include "Maps/ImageMap.h"

class CLevelledMap : public CImageMap
{
public:
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;

    int64_t GetDepthLimit() const { return m_depthLimit; }
    int64_t GetRowSwitchLevel() const { return m_rowSwitchLevel; }

protected:
    // The class name the reading and writing log, and how many numbers an
    // old stream holds after the two.
    CLevelledMap(std::unique_ptr<CMapStyle> style, const char* className, int oldExtraNumbers);
    // Sets both numbers, each one deeper when the home page leads on to a
    // single page only (that page then stands in for it).
    void SetDepthLimits(int64_t depthLimit, int64_t rowSwitchLevel, bool oneDeeper);

    int64_t m_depthLimit = 0;
    int64_t m_rowSwitchLevel = 0;

private:
    const char* m_className;
    int m_oldExtraNumbers;
};
