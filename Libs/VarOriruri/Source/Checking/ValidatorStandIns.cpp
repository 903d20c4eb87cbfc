// STAND-IN, until the rest of page checking is built: the steps of a page
// check that the page facts provide. Each does nothing yet; each moves to
// its own unit when it is built, and this file goes when it is empty.
#include "Checking/Validator.h"

void CValidator::AnnotateDocument(CXmlElement& /*root*/) {}
