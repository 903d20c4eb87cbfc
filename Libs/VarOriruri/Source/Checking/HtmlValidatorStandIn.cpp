// STAND-IN, until the HTML validator exists: no type validator for HTML
// and XHTML, so their copies hold the frame and page facts only. The HTML
// validator's own unit defines MakeHtmlValidator; delete this file then.
#include "Checking/Validator.h"

std::unique_ptr<CValidator> MakeHtmlValidator(CValidator& /*context*/)
{
    return nullptr;
}
