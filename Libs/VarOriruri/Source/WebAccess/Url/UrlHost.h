#pragma once
// Host parsing for the URL parser: domains (no IDNA), IPv4 addresses in all
// their forms, bracketed IPv6 addresses and the opaque hosts of non-special
// URLs. The parser's state gives the host code its record for messages.
#include "Platform/StringTypes.h"

#include <array>
#include <cstdint>
#include <string_view>

class CUrlParseState;

// Parses host (the text as typed) into out. Returns 0, or the error code
// 3 (decoded domain not UTF-8), 5 (host), 6 (IPv6) or 7 (IPv4).
uint32_t ParseHost(CUrlParseState& state, std::u32string_view host, utfstring& out, bool notSpecial);
uint32_t ParseOpaqueHost(CUrlParseState& state, std::u32string_view host, utfstring& out);
uint32_t ParseIPv4(CUrlParseState& state, std::string_view domain, utfstring& out);
uint32_t ParseIPv6(CUrlParseState& state, std::u32string_view address, utfstring& out);

// The standard's ends-in-a-number checker over an ASCII-lowered domain.
bool EndsInANumber(std::string_view domain);
// One IPv4 part: 0, or 7 when it is not a number. nonDecimal tells that it was
// written in hexadecimal or octal. Values beyond 64 bits saturate.
uint32_t ParseIPv4Number(std::string_view part, uint64_t& value, bool& nonDecimal);

// A host value while it is serialised: kind 4 (IPv4) or 6 (IPv6).
struct CHostValue
{
    int kind = 4;
    uint32_t ipv4 = 0;
    std::array<uint16_t, 8> ipv6{};
};

utfstring SerializeIPv4(uint32_t address);
utfstring SerializeIPv6(const std::array<uint16_t, 8>& address); // without brackets
utfstring SerializeHost(const CHostValue& host);
