#pragma once
// One entry of a page's change list. The engine keeps, copies and stores
// these records as documents hold them and never makes or reads one during
// a crawl.
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/Text/StringPool.h"

#include <cstdint>

class CObjIStream;
class CObjOStream;

class CChange : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("Chng");
    static constexpr uint16_t kSchema = 1;

    CChange();
    CChange(const CChange& other);
    CChange& operator=(const CChange& other);
    ~CChange() override;

    const utfstring& Text() const { return *m_text; }

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return false; }

    int64_t m_value = 0;
    // Not stored: the record's index in its page's list.
    int32_t m_position = 0;
    PooledString m_text;
};
