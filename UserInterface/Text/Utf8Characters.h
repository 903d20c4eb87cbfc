#pragma once
// UTF-8 to characters and back for the interface's text helpers. A byte that
// starts no valid sequence reads as U+FFFD, so every text decodes.
#include <string>
#include <string_view>

std::u32string DecodeUtf8Characters(std::string_view text);
std::string EncodeUtf8Characters(std::u32string_view characters);
// Whether the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8Text(std::string_view text);
