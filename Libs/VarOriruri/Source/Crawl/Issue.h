#pragma once
// One finding of page checking on one page: the rule that fired and the
// places in the page where it fired. A page keeps its issues by value.
//
// Location ids pack the line (bits 0-31) and the column (bits 32-63, bit 60
// marking the scripted pass); they sort as unsigned numbers. Merging stops
// at kMaxLocations ids; an issue read from a document keeps all of its ids.
#include "Crawl/LocData.h"
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CObjIStream;
class CObjOStream;

class CIssue : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("Issu");
    static constexpr uint16_t kSchema = 2;
    static constexpr size_t kMaxLocations = 500;

    CIssue() = default;
    CIssue(const CIssue& other) { CopyFrom(other); }
    CIssue& operator=(const CIssue& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    CIssue(CIssue&&) noexcept = default;
    CIssue& operator=(CIssue&&) noexcept = default;
    ~CIssue() override;

    // Appends the id unless it equals the last id held (no cap).
    void AddLocation(uint64_t id);
    // Merges the locations of another issue of the same rule, then adds the
    // extra id (0 for none).
    void MergeLocations(const CIssue& other, uint64_t extraId);
    // Adds the ids of the map and, while under the cap, its records that
    // differ from the default record.
    void AddLocations(const CLocDataMap& map);
    // The location record of the id, or the default record; true only when
    // the map holds the id.
    bool GetLocation(uint64_t id, CLocData& out) const;
    // Makes this issue a copy of the other, with a copy of its location map.
    void CopyFrom(const CIssue& other);
    // Releases the id and text lists.
    void FreeLists();

    const std::vector<uint64_t>& GetLocations() const { return m_locations; }
    const CLocDataMap* GetLocationMap() const { return m_locationMap.get(); }

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    long CountObjects() const override { return 1 + (m_locationMap ? m_locationMap->CountObjects() : 0); }
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return false; }

    // The rule that fired ('Rule' record); not owned.
    CPersistentObj* m_rule = nullptr;
    // Kept, copied and stored as read; the engine sets none. Not owned.
    CPersistentObj* m_related = nullptr;
    std::vector<uint64_t> m_locations;
    // Kept, copied and stored as read; the engine fills none.
    std::vector<utfstring> m_texts;

private:
    std::unique_ptr<CLocDataMap> m_locationMap;
};
