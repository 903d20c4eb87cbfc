#pragma once
// A drawn image: a cairo image surface of the Linux layer. Holders share one
// image by reference counts.
struct _cairo_surface;
using DrawnImage = _cairo_surface;
// A cairo context that draws into an image (a bitmap context).
struct _cairo;
using DrawnCanvas = _cairo;

// Releases one reference to the image; nothing for null.
void ReleaseImage(DrawnImage* image);
// Takes one more reference to the image and returns it; null stays null.
DrawnImage* RetainImage(DrawnImage* image);
