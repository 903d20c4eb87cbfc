#pragma once
// Where in a page an issue was found: location ids with, for some of them, a
// location record (a text and two marks). Only records that differ from the
// default record are kept.
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>

class CObjIStream;
class CObjOStream;

// One location record ('LoDa').
class CLocData : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("LoDa");
    static constexpr uint16_t kSchema = 1;
    static constexpr uint8_t kDefaultMark1 = 2;
    static constexpr uint8_t kDefaultMark2 = 100;

    bool IsDefault() const { return m_text.empty() && m_mark1 == kDefaultMark1 && m_mark2 == kDefaultMark2; }
    void SetDefault();
    bool operator==(const CLocData& other) const
    {
        return m_text == other.m_text && m_mark1 == other.m_mark1 && m_mark2 == other.m_mark2;
    }

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return false; }

    utfstring m_text;
    uint8_t m_mark1 = kDefaultMark1;
    uint8_t m_mark2 = kDefaultMark2;
};

// Location records by location id, ascending ('LocN').
class CLocDataMap : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("LocN");
    static constexpr uint16_t kSchema = 2;

    void Read(CObjIStream& in) override;
    // Writes the map (WriteMap).
    void Write(CObjOStream& out) override;
    long CountObjects() const override { return 1 + static_cast<long>(m_entries.size()); }
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    // Read in place into its issue, which owns it.
    bool CanPreCreate() const override { return false; }

    std::map<uint64_t, CLocData> m_entries;
};
