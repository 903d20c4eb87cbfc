#pragma once
// The number fields of the scan-options window and the limits they hold:
// the report limits, the crawl depth, the page weight and the external page
// count are held while typing; the thumbnail size when editing ends.
#include <cstdint>
#include <string>

class ScanOptionsFieldLimits
{
public:
    enum class Field
    {
        MaxPagesShown,     // "MaxIssueCount"
        MaxLineNumsShown,  // "MaxLocationCount"
        CrawlDepth,        // "CrawlDepth" when limited
        MaximumPageWeight, // "MaxPageWeight" in KB
        ExternalLinks,     // "MaxExternalPageCount" when limited
        ThumbWidth,        // "ThumbWidth"
        ThumbHeight        // "ThumbHeight"
    };
    struct Range
    {
        int64_t minimum;
        int64_t maximum;
    };

    static Range RangeOf(Field field);
    // Whether the field is held to its range while typing (else when editing ends).
    static bool IsHeldWhileTyping(Field field);
    // Above the maximum becomes the maximum, then below the minimum the minimum.
    static int64_t Hold(Field field, int64_t value);
    // The integer a typed text stands for, read as a number field reads it:
    // blanks, an optional sign and the digits that follow; 0 when there are
    // none; a number too large for the type stops at its largest value.
    static int64_t IntegerValue(const std::string& text);
};
