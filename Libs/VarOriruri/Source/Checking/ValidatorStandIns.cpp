// STAND-IN, until the rest of page checking is built: the steps of a page
// check that the page facts, rule application, link records and spelling
// output provide. Each does nothing yet; the page's links come from the HTML
// link extractor meanwhile (FindsLinksInCopy). Each step moves to its own
// unit when it is built, and this file goes when it is empty.
#include "Checking/Validator.h"

void CValidator::CheckRules() {}

void CValidator::AnnotateDocument(CXmlElement& /*root*/) {}

void CValidator::ReleaseLinkTexts() {}

void CValidator::OutputSpellingErrors(int /*spelling*/) {}

bool CValidator::FindsLinksInCopy()
{
    return false;
}
