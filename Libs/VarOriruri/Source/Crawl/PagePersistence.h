#pragma once
// Helpers of the page's stored form and of the records a page holds by
// value (response headers, issues, location records, change records).
#include "Foundation/Text/StringPool.h"

#include <cstdint>
#include <map>

class CObjIStream;
class CObjOStream;
class CPersistentObj;
struct PooledStringLess;

// Reads an object reference into the given object (the record is read in
// place); for records that are never created up front. A null reference
// reads nothing and answers false. A reference to a record of another class,
// or to one that already has an object, fails as a corrupt document.
// Afterwards the archive's table no longer points at the object, so it may
// live anywhere (a member, a temporary).
bool ReadObjectInPlace(CObjIStream& in, CPersistentObj* object);

// A map of pooled strings: a 32-bit count, then each name and value, in the
// map's order. Reading repairs both to valid UTF-8; a name that comes twice
// keeps its later value.
void ReadStringMap(CObjIStream& in, std::map<PooledString, PooledString, PooledStringLess>& map);
void WriteStringMap(CObjOStream& out, const std::map<PooledString, PooledString, PooledStringLess>& map);
