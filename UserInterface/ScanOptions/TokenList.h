#pragma once
// The lists of texts the panes edit as tokens (blocked addresses, extra
// domains, keywords): split from what was typed, filled from a list
// setting, and stored back into one.
#include "Platform/StringTypes.h"

#include <string>
#include <vector>

class CPrefs;
class CPrefsUtfStrList;

class TokenList
{
public:
    // What ends a token: any white space (so a token is one word), or only
    // a line break (so a token may be a phrase).
    enum class Break
    {
        WhiteSpace,
        NewLine
    };

    // The tokens of the text, in order; empty tokens are dropped and a
    // phrase loses the blanks around it.
    static std::vector<utfstring> Split(const std::string& text, Break separator);
    // One token a line: the text a field shows for the tokens.
    static std::string Join(const std::vector<utfstring>& tokens);
    // The list's entries in order; an entry that is not valid UTF-8 is left out.
    static std::vector<utfstring> FromList(const CPrefsUtfStrList& list);
    // The first reason the check gives for a token, or empty when it gives none.
    static std::string FirstProblem(const std::vector<utfstring>& tokens,
                                    std::string (*check)(const utfstring& token));
    // The token in curly quotes for a message, cut after 60 bytes with an ellipsis.
    static std::string Quoted(const utfstring& token);
    // Empties the list, then hands each token to the settings' adder for
    // it, which puts the text last, once: a repeated text keeps the place
    // of its last occurrence.
    static void Store(const std::vector<utfstring>& tokens, CPrefs& prefs, CPrefsUtfStrList CPrefs::*list,
                      void (CPrefs::*add)(const char*));
};
