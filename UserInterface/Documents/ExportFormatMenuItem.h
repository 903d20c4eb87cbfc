#pragma once
// One entry of the Export To menu: everything the save panel and the export
// need to write one kind of export: the format, the XSL template (none for
// the fixed formats), the file types the panel allows and a help text.
#include <cstdint>
#include <string>
#include <vector>

class CSiteMap;

// Export format numbers.
namespace ExportFormat
{
inline constexpr uint64_t XslCsv = 0;
inline constexpr uint64_t HtmlMap = 1;
inline constexpr uint64_t SvgDrawing = 2;
inline constexpr uint64_t Settings = 4;
inline constexpr uint64_t RecordedForms = 5;
inline constexpr uint64_t XslXml = 6;
} // namespace ExportFormat

class ExportFormatMenuItem
{
public:
    ExportFormatMenuItem(std::string title, uint64_t format, std::string templatePath,
                         std::vector<std::string> allowedFiletypes, std::string helpInfo);

    const std::string& GetTitle() const { return m_title; }
    uint64_t GetFormatToExportTo() const { return m_format; }
    // Empty for the fixed formats.
    const std::string& GetXSLTemplatePath() const { return m_templatePath; }
    const std::vector<std::string>& GetAllowedFiletypes() const { return m_allowedFiletypes; }
    // May be empty.
    const std::string& GetHelpInfo() const { return m_helpInfo; }

    bool IsEnabled() const { return m_enabled; }
    bool IsVisible() const { return m_visible; }
    // The enabling rule: the SVG drawing is offered exactly while the current
    // map (none: null) is drawn as an image; the other formats keep their
    // state.
    void UpdateState(const CSiteMap* currentMap);
    // UpdateState of every item.
    static void UpdateExportMenu(std::vector<ExportFormatMenuItem>& menu, const CSiteMap* currentMap);

    // The same entry: format, template path and file types.
    bool SameExportAs(const ExportFormatMenuItem& other) const;

private:
    std::string m_title;
    uint64_t m_format;
    std::string m_templatePath;
    std::vector<std::string> m_allowedFiletypes;
    std::string m_helpInfo;
    bool m_enabled = true;
    bool m_visible = true;
};
