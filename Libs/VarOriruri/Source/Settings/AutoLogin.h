#pragma once
// "AutoLogin" values: 0 never sends a stored password; 1 answers challenges
// with one, but Basic authentication only over https; 2 also allows Basic
// over plain http.
#include <cstdint>

inline constexpr int64_t kAutoLoginOff = 0;
inline constexpr int64_t kAutoLoginAllowPlainBasic = 2;
