/*
 * Construction and destruction are defined here, with the style sheet header included.
 */
#include "Checking/StyleContext.h"

#include "Css/CssStyleSheet.h"

CStyleContext::CStyleContext()
{
    byText.max_load_factor(1.0f);
}

CStyleContext::~CStyleContext() = default;
