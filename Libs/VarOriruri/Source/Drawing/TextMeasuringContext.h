#pragma once
// The drawing context that measures and breaks text for a vector drawing,
// which cannot measure text itself. It works in points, like the text
// engine, and multiplies what it reports by its scale (96/72 for a drawing
// in pixels). Its own drawing operations draw nothing.
#include "Drawing/DrawingContext.h"

#include <memory>
#include <vector>

// One line of laid-out text: its UTF-8 text and its metrics in points.
struct TextLine
{
    utfstring text;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
};

class CTextMeasuringContext : public CDrawingContext
{
public:
    // Pixels per point of a drawing in pixels.
    static constexpr double kPixelScale = 96.0 / 72.0;

    // A context on a scratch bitmap of 100 by 100 pixels.
    static std::unique_ptr<CTextMeasuringContext> Create(double scale);

    // The lines of the text in the current font (the engine's default
    // without one), broken within the width (points) between words, or
    // inside a word too long for the width; no lines for empty text.
    virtual std::vector<TextLine> BreakLines(const char* text, int flags, double width) = 0;

    // A text BreakLines is about to be asked for, with its flags and width.
    struct LineBreakRequest
    {
        utfstring text;
        int flags = 0;
        double width = 0;
    };
    // Breaks the texts in the current font ahead, where it can on threads
    // of its own, so that BreakLines gives their lines at once while that
    // font is current; this context keeps them until it goes. By default
    // nothing is done ahead.
    virtual void BreakLinesAhead(const std::vector<LineBreakRequest>& requests) { (void)requests; }
};
