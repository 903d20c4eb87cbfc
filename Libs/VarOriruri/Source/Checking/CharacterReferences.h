#pragma once
// HTML's character references in the form OpenSP reads alike.
//
// A page whose document type is HTML's own (`<!DOCTYPE html>`) has no DTD
// for OpenSP, so none of HTML's named references (`&amp;`, `&nbsp;`, …)
// is defined there: OpenSP drops them, and takes every `&` before a letter
// for a reference, so `href="a?x=1&y=2"` would lose `&y`. The copy OpenSP
// parses spells those references out as numeric ones, and every `&` that
// HTML reads as itself as `&#38;`, so the parsed text is what a browser
// reads.
#include "Checking/ColumnMap.h"

#include <string>
#include <string_view>

// Whether the page (after a byte order mark, white space and comments)
// begins with HTML's own document type: `<!DOCTYPE html>`, or the legacy
// form with `SYSTEM "about:legacy-compat"`, in any case of letters.
bool HasHtmlDocType(std::string_view page);

// The page with its character references as OpenSP reads them (outside
// comments, declarations, end tags and the raw text of script and style
// elements). `utf8` says the page's characters are UTF-8 (else one byte is
// one character); each change is added to `columns`, whose line 1 begins
// `firstLineColumn` characters in.
std::string SpellOutCharacterReferences(std::string_view page, bool utf8, int firstLineColumn,
                                        CColumnMap& columns);
