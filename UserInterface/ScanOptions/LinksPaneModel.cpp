/*
 * Moves the link-following settings between CPrefs and the model, and checks the additional
 * domains. The loaded crawl depth is remembered beside the editable one so that Save can put back
 * an unlimited value as it was.
 */
#include "ScanOptions/LinksPaneModel.h"

#include "ScanOptions/ScanOptionsFieldLimits.h"
#include "ScanOptions/TokenList.h"
#include "Settings/Prefs.h"

void LinksPaneModel::Load(const CPrefs& prefs)
{
    robotsTxt = prefs.m_useREP.m_value != 0;
    linksRelatedDomains = prefs.m_visitSubDomains.m_value != 0;
    additionalDomains = TokenList::FromList(prefs.m_additionalDomains);
    // Every depth the field can hold shows as that depth, 12 included, so
    // that saving stores it again.
    loadedCrawlDepth = prefs.m_crawlDepth.m_value;
    const auto range = ScanOptionsFieldLimits::RangeOf(ScanOptionsFieldLimits::Field::CrawlDepth);
    crawlDepthUnlimited = loadedCrawlDepth > range.maximum;
    // A depth above the field's maximum counts as unlimited, and the field then gets a placeholder
    // that Save ignores while the flag is set.
    crawlDepth = crawlDepthUnlimited ? kUnlimitedFieldDepth
                                     : ScanOptionsFieldLimits::Hold(ScanOptionsFieldLimits::Field::CrawlDepth,
                                                                    loadedCrawlDepth);
}

void LinksPaneModel::Save(CPrefs& prefs) const
{
    prefs.m_useREP.m_value = robotsTxt ? 1 : 0;
    prefs.m_visitSubDomains.m_value = linksRelatedDomains ? 1 : 0;
    TokenList::Store(additionalDomains, prefs, &CPrefs::m_additionalDomains, &CPrefs::AddSubsiteUrl);
    const auto range = ScanOptionsFieldLimits::RangeOf(ScanOptionsFieldLimits::Field::CrawlDepth);
    // When unlimited, a loaded depth that was already above the maximum is written back unchanged.
    // The standard unlimited value is used only when the loaded depth was within the field's
    // range, that is, when the choice is new.
    if (!crawlDepthUnlimited)
        prefs.m_crawlDepth.m_value =
            ScanOptionsFieldLimits::Hold(ScanOptionsFieldLimits::Field::CrawlDepth, crawlDepth);
    else
        prefs.m_crawlDepth.m_value =
            loadedCrawlDepth > range.maximum ? loadedCrawlDepth : kUnlimitedCrawlDepth;
}

std::string LinksPaneModel::Validate() const
{
    return TokenList::FirstProblem(additionalDomains, &CheckDomain);
}

std::string LinksPaneModel::CheckDomain(const utfstring& domain)
{
    // The crawl compares an extra domain with the host of each address, so
    // an entry is a host name alone: dot-separated labels of letters,
    // digits, hyphens and underscores, each of 1 to 63 characters, 253 in all.
    const std::string shown = TokenList::Quoted(domain);
    if (domain.find_first_of("/:?#@") != utfstring::npos)
        return "The additional domain " + shown +
               " is not a domain name: give the host alone, such as www.example.com.";
    bool good = !domain.empty() && domain.size() <= 253;
    // Counts the characters since the last dot. In "a..b" the second dot finds 0 and the name is
    // refused; a closing dot, as in "example.com.", leaves 0 for the test after the loop.
    size_t label = 0;
    for (const char c : domain)
    {
        if (c == '.')
        {
            good = good && label > 0;
            label = 0;
        }
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_')
            good = good && ++label <= 63;
        else
            good = false;
    }
    if (!good || label == 0)
        return "The additional domain " + shown +
               " is not a domain name: use letters, digits, hyphens and dots, such as www.example.com.";
    return {};
}
