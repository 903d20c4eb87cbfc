#pragma once
// OpenSP's headers as the validator includes them. The library is built with
// 32-bit characters, which its headers only declare when SP_MULTI_BYTE is
// set (the build sets it for the whole engine); config.h comes first, as
// the headers expect.
#ifndef SP_MULTI_BYTE
#error "OpenSP's headers need SP_MULTI_BYTE"
#endif
#include <OpenSP/config.h>

#include <OpenSP/CodingSystemKit.h>
#include <OpenSP/EventGenerator.h>
#include <OpenSP/ParserEventGeneratorKit.h>
#include <OpenSP/SGMLApplication.h>
