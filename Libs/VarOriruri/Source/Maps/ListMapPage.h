#pragma once
// The HTML page of a list map (table of contents, tree view) while it is
// written: the template's head with the map's style rules, the map's own
// HTML, then the template's tail. The page replaces the file at its path
// only once it has been written whole.
#include "Foundation/Files/ReplacingFile.h"
#include "Platform/StringTypes.h"

#include <memory>
#include <sstream>

class CListMapPage
{
public:
    // Checks the template (CTemplateError 0xE0017 when it has no map
    // marker), creates the page (CWriteError with the path) and writes the
    // template's head with the style rules at its CSS marker.
    void Open(const OsString& templatePath, const OsString& pagePath, const utfstring& css);
    bool IsOpen() const { return m_file != nullptr; }
    // The map's own HTML.
    std::ostream& Out() { return m_text; }
    // Writes the template's tail and puts the page in place (CWriteError
    // with the path when it cannot). Nothing when the page is not open.
    void Close();

private:
    std::unique_ptr<CReplacingFile> m_file;
    std::ostringstream m_text;
    OsString m_templatePath;
    OsString m_pagePath;
};

// The map page's path: the HTML path with the map extension.
OsString MapPagePath(const OsString& htmlPath);
// The folder of the map page, up to and including its last "/" (empty for a
// bare name).
OsString MapPageFolder(const OsString& htmlPath);
// Copies the folder of the graphics folder beside the map page under the
// same name. A name that would lead out of the graphics folder or out of
// the page's folder copies nothing; a failed copy is logged only.
void CopyGraphicsBesidePage(const OsString& directory, const OsString& htmlPath);
