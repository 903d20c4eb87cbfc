// Two sets holding the opening text of a @charset rule, "@charset " with its one blank, as the
// CSS syntax requires it byte for byte at the very start of a style sheet. The first set is built first.
#include "Css/CssVocabulary.h"

const std::set<std::string, std::less<>> CssCharsetRuleSet = {"@charset "};
const std::set<std::string, std::less<>> CssCharsetPrefixSet = {"@charset "};
