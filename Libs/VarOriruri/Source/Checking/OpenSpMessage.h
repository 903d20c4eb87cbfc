#pragma once
// OpenSP's messages as the markup validator reads them. The library gives
// each message to the error callback in its plain form,
//   file:line:column:module.number:severity: text
// where the position is missing for messages about no place in the input
// (a file that cannot be opened), the module is a number of its own and
// further lines name related places ("start tag was here"). Only the first
// line is read.
#include "Platform/StringTypes.h"

#include <cstddef>
#include <cstdint>

struct COpenSpMessage
{
    // Trimmed of tab, line feed, form feed, carriage return and space at
    // both ends; characters above 127 and control characters read as "?".
    OsString m_text;
    // 0 when the message names no position.
    int32_t m_line = 0;
    int32_t m_column = 0;
    // "E", "W", "I", "Q" or "X"; empty when the form was not recognised.
    OsString m_severity;
    // The message number, without the module; empty when none was given.
    OsString m_number;
};

// Reads one message. A text in another form gives an empty text, severity
// and number and no position; the caller then uses the event's position.
COpenSpMessage ParseOpenSpMessage(const OsString& message);

// OpenSP's 32-bit characters as wide text: every character is copied, code
// points 128 to 159 read as Windows-1252 bytes.
OsString CharStringToOs(const uint32_t* characters, size_t length);
