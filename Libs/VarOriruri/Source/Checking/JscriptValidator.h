#pragma once
// The type validator of scripts: script files found by the crawl and the
// text of inline script elements. The JavaScript front end turns the script
// into a tree of "qvx-" elements inside one qvx-script element of the page's
// copy, adds the addresses it finds as links of the page and analyses what
// the script does. Made by the page validator's factory for one parse.
#include "Checking/Validator.h"

class CJscriptValidator final : public CValidator
{
public:
    explicit CJscriptValidator(CValidator& context);

    utfstring GetType() const override;
    // A script resource has no hash run.
    void HashMimeType(const OsString& file, const utfstring& mimeType) override;
    using CValidator::ParseMimeType;
    void ParseMimeType(const OsString& file, const utfstring& mimeType) override;
    // An inline script: written to a private temporary file and parsed from
    // there; nothing when the text is empty or scripts are not parsed.
    void ParseMimeType(const wchar_t* text, size_t length, const utfstring& mimeType) override;

private:
    // One parse of a script file into the copy, inside qvx-script.
    void ParseScriptFile(const OsString& file);
};
