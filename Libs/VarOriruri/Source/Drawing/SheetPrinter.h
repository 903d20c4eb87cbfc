#pragma once
// Puts the sheets of a printed map (each an SVG drawing) onto paper pages:
// a sheet is fitted into the printable area of its page, centred, and made
// smaller when it does not fit but never larger than its own size (one
// pixel is 3/4 of a point). The print dialog hands each page's cairo
// context to Render; WritePdf makes the whole printout as a PDF document.
#include "Platform/StringTypes.h"

#include <vector>

struct _cairo;

class CSheetPrinter
{
public:
    // A page in points: A4 portrait with half-inch margins unless told.
    struct PageSize
    {
        double width = 595.0;
        double height = 842.0;
        double margin = 36.0;
    };

    explicit CSheetPrinter(PageSize page) : m_page(page) {}
    CSheetPrinter() = default;

    // The page a sheet goes on: turned to landscape for a drawing wider
    // than tall. A drawing that cannot be read keeps the page as it is.
    PageSize PageFor(const utfstring& svg) const;
    // Draws the sheet onto the page's context; false when the drawing
    // cannot be read (the page stays blank).
    bool Render(_cairo* context, const utfstring& svg, const PageSize& page) const;
    // Writes the sheets as a PDF document, one page each, and answers the
    // number of pages. The document replaces the file at the path only once
    // it is complete; nothing is written for no sheets. Throws CWriteError
    // with the path.
    size_t WritePdf(const std::vector<utfstring>& sheets, const OsString& path) const;

private:
    PageSize m_page;
};
