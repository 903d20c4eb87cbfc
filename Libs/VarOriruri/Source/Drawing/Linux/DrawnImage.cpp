// Drawn images are cairo image surfaces.
#include "Drawing/DrawnImage.h"
#include "Drawing/DrawBitmap.h"

#include <cairo.h>

void ReleaseImage(DrawnImage* image)
{
    if (image)
        cairo_surface_destroy(image);
}

DrawnImage* RetainImage(DrawnImage* image)
{
    // cairo returns the same pointer, so each retain needs its own ReleaseImage.
    return image ? cairo_surface_reference(image) : nullptr;
}

void CDrawBitmap::GetSize(int64_t& width, int64_t& height) const
{
    // Without an image both sides are reported as 0.
    width = m_image ? cairo_image_surface_get_width(m_image) : 0;
    height = m_image ? cairo_image_surface_get_height(m_image) : 0;
}
