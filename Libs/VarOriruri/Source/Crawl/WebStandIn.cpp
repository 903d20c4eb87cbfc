// STAND-IN for the global web; see WebStandIn.h.
#include "Crawl/WebStandIn.h"

// Defines the one global web and fills its image path lists under the web's lock.
CWeb g_theWeb;

void CWeb::LoadStatusImages()
{
    // CWeb::Read already holds this lock when ReadFields calls here, so its thread must be able to
    // take it again.
    CCriticalSectionLock hold(m_lock);
    // Filled only while empty, so repeated reads keep the same paths.
    if (m_statusImages.empty())
        m_statusImages = {"Map/errUnvisited.png",  "Map/errNotFound.png",     "Map/errTimeout.png",
                          "Map/errParseError.png", "Map/errUnauthorized.png", "Map/errHttpError.png",
                          "Map/errMemError.png"};
    if (m_typeIcons.empty())
        m_typeIcons = {"Map/iconPDF.png", "Map/iconDOC.png", "Map/iconXLS.png", "Map/iconPPT.png"};
}

void CWeb::Clear()
{
    CCriticalSectionLock hold(m_lock);
}
