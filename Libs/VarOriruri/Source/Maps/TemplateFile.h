#pragma once
// An HTML map template: an ordinary HTML file with marker comments. A map
// writer copies it up to the map marker (the header), writes its own HTML,
// then copies the rest (the footer), replacing the title, version, meta,
// preamble and CSS markers on the way.
//
//     CTemplateFile header;
//     header.Open(path);
//     if (!header.CheckValid()) throw new CTemplateError(kErrTemplateInvalidOnSave, ...);
//     header.m_css = ...;
//     header.OutputHeader(out, fullPage);
//     ... the map's own HTML ...
//     CTemplateFile footer;
//     footer.Open(path);
//     footer.OutputFooter(out);
#include "Platform/StringTypes.h"

#include <fstream>
#include <iosfwd>

class CTemplateFile
{
public:
    CTemplateFile() = default;

    // Opens the file for reading bytes; throws CTemplateError 0xE0018 when
    // it cannot be opened.
    void Open(const OsString& path);
    // True when the template holds a map marker.
    bool CheckValid();
    // Writes the template up to its first map marker. Full pages (the list
    // maps') get the compatibility meta line and the preamble comment.
    void OutputHeader(std::ostream& out, bool fullPage);
    // Writes the template after its first map marker.
    void OutputFooter(std::ostream& out);

    // The style rules that replace the CSS marker.
    utfstring m_css;

private:
    // Clears the stream's state and goes to its start; false when it cannot.
    bool Rewind();

    std::ifstream m_file;
};
