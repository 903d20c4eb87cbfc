// Rectangle helpers of the Windows-style layer.
#include "Platform/WinPort.h"

#include <algorithm>

void SetRectEmpty(RECT* rect)
{
    *rect = RECT{0, 0, 0, 0};
}

void SetRect(RECT* rect, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    *rect = RECT{left, top, right, bottom};
}

// Only equal edges count as empty; a rectangle whose left lies beyond its right does not.
bool IsRectEmpty(const RECT* rect)
{
    return rect->left == rect->right || rect->top == rect->bottom;
}

void UnionRect(RECT* result, const RECT* first, const RECT* second)
{
    // This lets a union be built up from SetRectEmpty: without it the point 0,0 would be drawn
    // into the result.
    if (IsRectEmpty(first))
    {
        *result = *second;
        return;
    }
    *result = RECT{std::min(first->left, second->left), std::min(first->top, second->top),
                   std::max(first->right, second->right), std::max(first->bottom, second->bottom)};
}

void OffsetRect(RECT* rect, int64_t dx, int64_t dy)
{
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

// Both sides move, so the width changes by twice dx: 10 to 20 with dx 2 becomes 8 to 22. Negative
// values shrink it.
void InflateRect(RECT* rect, int64_t dx, int64_t dy)
{
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
}
