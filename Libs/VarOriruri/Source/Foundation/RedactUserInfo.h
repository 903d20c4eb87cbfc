#pragma once
// The one redaction of user names and passwords in addresses: every address
// the engine logs, stores, shows or writes into a document passes through
// it, so a "user:password@" an address carries never appears in clear.
#include "Platform/StringTypes.h"

#include <string_view>

// The text with the user information ("user:password@", "user@") removed
// from every address authority in it: after a "//" that begins the text or
// follows a ":", a blank, a quote, "=" or "(", up to the first "/", "?",
// "#", blank, quote or ">" of the authority.
utfstring RedactUserInfo(std::string_view text);

// True when the text holds an address with user information.
bool HasUserInfo(std::string_view text);

// The whole authority ("user:password@host:port") of the address when it
// carries user information; empty otherwise.
utfstring AuthorityWithUserInfo(std::string_view address);
