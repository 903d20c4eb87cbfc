#pragma once
// Pages that turn themselves a quarter turn when the device is held the
// other way, so that they show in one orientation only (WCAG 2.1 success
// criterion 1.3.4, Orientation): a style rule under an orientation media
// query whose transform or rotate property turns the elements it matches
// by 90 or 270 degrees against their turn outside the query. Each such
// rendered element gets qvx-orientation-lock.
#include <libxml/tree.h>

class CPageStyles;

// Whether a style sheet text may hold an orientation media query, as a
// cheap test before the page's style is read.
bool MayLockOrientation(const char* styleSheetText);

// Annotates the elements below the root.
void AnnotateOrientationLock(xmlNodePtr root, CPageStyles& styles);
