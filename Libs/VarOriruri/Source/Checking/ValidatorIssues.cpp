// The page check's issues: what survives of a re-checked page's stored
// issues, and the output of the collected issues into the copy and onto the
// page.
//
// STAND-IN: both steps keep the page's issues as they are until the issue
// handling of page checking is built.
#include "Checking/Validator.h"

void CValidator::ClearPageIssues() {}

void CValidator::OutputIssues() {}
