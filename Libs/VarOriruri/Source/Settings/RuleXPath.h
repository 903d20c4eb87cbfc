#pragma once
// XPath texts built from rule-file data: values are always quoted as XPath
// string literals, so that a quote in an id or a language cannot change
// the expression.
#include "Platform/StringTypes.h"

// The value as an XPath string literal: in apostrophes, else in quotes,
// else (when it holds both) as a concat() of pieces.
OsString XPathLiteral(const OsString& value);
OsString XPathLiteral(const utfstring& value);
// The language filter appended to the name of a text element of a rule:
// elements without a language for English (or no language), else the
// first element in the language or without one.
OsString RuleLanguageFilter(const OsString& language);
