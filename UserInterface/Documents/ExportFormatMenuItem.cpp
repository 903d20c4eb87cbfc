/*
 * Holds the data of one export choice and the rule that shows or hides it as the current map
 * changes. The menu-wide update applies that rule to each item in turn.
 */
#include "Documents/ExportFormatMenuItem.h"

#include "Maps/SiteMap.h"

#include <utility>

ExportFormatMenuItem::ExportFormatMenuItem(std::string title, uint64_t format, std::string templatePath,
                                           std::vector<std::string> allowedFiletypes, std::string helpInfo)
    : m_title(std::move(title)), m_format(format), m_templatePath(std::move(templatePath)),
      m_allowedFiletypes(std::move(allowedFiletypes)), m_helpInfo(std::move(helpInfo))
{
}

void ExportFormatMenuItem::UpdateState(const CSiteMap* currentMap)
{
    if (m_format != ExportFormat::SvgDrawing)
        return;
    // A null map counts as not drawn, so the entry is then both disabled and hidden.
    const bool drawn = currentMap && currentMap->IsImageMap();
    m_enabled = drawn;
    m_visible = drawn;
}

void ExportFormatMenuItem::UpdateExportMenu(std::vector<ExportFormatMenuItem>& menu,
                                            const CSiteMap* currentMap)
{
    for (ExportFormatMenuItem& item : menu)
        item.UpdateState(currentMap);
}

bool ExportFormatMenuItem::SameExportAs(const ExportFormatMenuItem& other) const
{
    // Title and help text are left out, so an entry whose label changed still matches.
    return m_format == other.m_format && m_templatePath == other.m_templatePath &&
           m_allowedFiletypes == other.m_allowedFiletypes;
}
