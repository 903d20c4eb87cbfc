// Page checking as the crawl reaches it (Crawl/PageChecker.h).
#include "Crawl/PageChecker.h"

#include "Checking/Validator.h"
#include "Crawl/MimeTypeKind.h"

void CheckCollectedPage(CValidator& validator, CPage& page)
{
    // The mode has to be in place before the check starts, so that all of it runs as a page check
    // and not under an earlier mode.
    validator.SetMode(ValidatorMode::PageCheck);
    validator.CheckPage(&page);
}

bool IsHtmlValidator(const CValidator& validator)
{
    return validator.GetType() == kMimeKindHtml;
}

bool CheckingFindsLinksInCopy()
{
    return CValidator::FindsLinksInCopy();
}

CHtmlNameIndex& GetValidatorAnchorIndex(CValidator& validator)
{
    return validator.GetAnchorIndex();
}
