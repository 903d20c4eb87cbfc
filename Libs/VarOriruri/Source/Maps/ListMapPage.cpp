/*
 * Produces a list map's page between an Open and a Close, and copies the graphics it needs beside
 * it. Open puts the template's header into m_text, Close adds the footer and writes the text in
 * one go. A set m_file marks the page as open.
 */
#include "Maps/ListMapPage.h"

#include "Foundation/Error.h"
#include "Foundation/Files/FolderUtilities.h"
#include "Foundation/Files/PathUtil.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/TemplateFile.h"
#include "Settings/Prefs.h"

void CListMapPage::Open(const OsString& templatePath, const OsString& pagePath, const utfstring& css)
{
    m_file.reset();
    CTemplateFile header;
    header.Open(templatePath);
    // The template is checked before the output is created, so a bad one throws without touching
    // the page.
    if (!header.CheckValid())
        throw new CTemplateError(kErrTemplateInvalidOnSave, __FILE__, __LINE__);
    auto file = std::make_unique<CReplacingFile>();
    if (const int error = file->Create(pagePath))
        throw new CWriteError(pagePath, error, __FILE__, __LINE__);
    m_templatePath = templatePath;
    m_pagePath = pagePath;
    m_text.str({});
    m_text.clear();
    header.m_css = css;
    header.OutputHeader(m_text, true);
    // Set last, so that after a failed Open a Close does nothing.
    m_file = std::move(file);
}

void CListMapPage::Close()
{
    if (!m_file)
        return;
    // Moving the file out ends the open state even if a step below throws.
    const std::unique_ptr<CReplacingFile> file = std::move(m_file);
    CTemplateFile footer;
    footer.Open(m_templatePath);
    footer.OutputFooter(m_text);
    const std::string text = m_text.str();
    m_text.str({});
    int error = file->Write(text.data(), text.size());
    // Commit runs only after a complete write.
    if (error == 0)
        error = file->Commit();
    if (error != 0)
        throw new CWriteError(m_pagePath, error, __FILE__, __LINE__);
}

OsString MapPagePath(const OsString& htmlPath)
{
    wchar_t path[1024] = {};
    ReplaceExtension(htmlPath.c_str(), g_thePrefs.m_htmlExtension.m_value.c_str(), path, 1024);
    return path;
}

OsString MapPageFolder(const OsString& htmlPath)
{
    const size_t slash = htmlPath.rfind(L'/');
    // The slash is kept, so "maps/a.html" gives "maps/" and a bare name gives an empty folder.
    return slash == OsString::npos ? OsString() : htmlPath.substr(0, slash + 1);
}

void CopyGraphicsBesidePage(const OsString& directory, const OsString& htmlPath)
{
    const OsString source = g_thePrefs.m_resDir + directory;
    const OsString pageFolder = MapPageFolder(htmlPath);
    const OsString target = pageFolder + directory;
    // Both ends of the copy must lie inside their folders; an empty page folder is tested as the
    // current one.
    if (!IsPathInsideFolder(OsToUtf8(source), OsToUtf8(g_thePrefs.m_resDir)) ||
        !IsPathInsideFolder(OsToUtf8(target), OsToUtf8(pageFolder.empty() ? OsString(L".") : pageFolder)))
    {
        g_theLog.Log(kLogError, "CopyGraphicsBesidePage: %ls is outside its folders\n", directory.c_str());
        return;
    }
    CopyFolderTree(source.c_str(), target.c_str());
}
