#pragma once
// What the script front end needs of the page whose script it reads: the
// page's address for log lines, its character set, and a way to add a link
// found in the script as a link out of the page. The page record provides it.
#include "Platform/StringTypes.h"

class CScriptPageSink
{
public:
    virtual ~CScriptPageSink() = default;

    // The address of the page's own link, for log lines.
    virtual utfstring GetLogAddress() const = 0;
    // The page's character set label (empty when unknown).
    virtual utfstring GetCharset() const = 0;
    // Builds a link of the given type to the address and adds it to the
    // page's links out.
    virtual void AddScriptLink(const utfstring& address, int linkType) = 0;
};
