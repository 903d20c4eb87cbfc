#pragma once
// Small persistent classes for the archive's tests and its fuzz target. They
// own nothing: the reader keeps every object it made and deletes them with
// itself.
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/Archive/Toc.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

inline constexpr uint32_t kTestNodeTag = MakeClassTag("TNod");
inline constexpr uint32_t kTestLeafTag = MakeClassTag("TLef");
inline constexpr uint32_t kTestCopyTag = MakeClassTag("TCpy");
inline constexpr uint16_t kTestNodeSchema = 3;
inline constexpr uint16_t kTestLeafSchema = 1;

// A leaf that holds one value of every kind. It is created only when a
// reference to it is read, and is valid when its flag byte says so.
class CTestLeaf : public CPersistentObj
{
public:
    void Read(CObjIStream& in) override
    {
        m_valid = in.ReadByte();
        m_short = in.ReadShort();
        m_int = in.ReadInt();
        m_long = in.ReadLong();
        m_int64 = in.ReadInt64();
        m_double = in.ReadDouble();
        m_narrow = in.ReadString();
        m_utf8 = in.ReadStringUtf8();
        m_rect = in.ReadRect();
        m_blob = in.ReadBlob();
        in.SkipPlaceholder();
        in.SkipBlock();
        m_next = in.ReadObjectOf<CTestLeaf>();
    }
    void Write(CObjOStream& out) override
    {
        out.WriteByte(m_valid);
        out.WriteShort(m_short);
        out.WriteInt(m_int);
        out.WriteLong(m_long);
        out.WriteInt64(m_int64);
        out.WriteDouble(m_double);
        out.WriteString(m_narrow);
        out.WriteStringUtf8(m_utf8);
        out.WriteRect(m_rect);
        out.WriteBlob(m_blob.data(), m_blob.size());
        out.WritePlaceholder();
        out.WriteZero();
        out.WriteObject(m_next);
    }
    bool IsValid() const override { return m_valid != 0; }
    uint32_t GetClassTag() const override { return kTestLeafTag; }
    uint16_t GetSchema() const override { return kTestLeafSchema; }
    bool CanPreCreate() const override { return false; }

    uint8_t m_valid = 1;
    int16_t m_short = 0;
    int32_t m_int = 0;
    long m_long = 0;
    int64_t m_int64 = 0;
    double m_double = 0;
    std::string m_narrow;
    std::string m_utf8;
    RECT m_rect{};
    std::vector<uint8_t> m_blob;
    CTestLeaf* m_next = nullptr;
};

// A node of a graph: links to other nodes (shared, cyclic), one peer and one
// leaf. Schema 1 had no name; schema 2 had no peer.
class CTestNode : public CPersistentObj
{
public:
    void Read(CObjIStream& in) override
    {
        const uint16_t schema = in.GetStoredSchema(this);
        m_id = in.ReadInt();
        if (schema >= 2)
            m_name = in.ReadStringUtf8();
        ReadColl(in, m_links);
        if (schema >= 3)
            m_peer = in.ReadObjectOf<CTestNode>();
        m_leaf = in.ReadObjectOf<CTestLeaf>();
    }
    void Write(CObjOStream& out) override
    {
        out.WriteInt(m_id);
        out.WriteStringUtf8(m_name);
        WriteColl(out, m_links);
        out.WriteObject(m_peer);
        out.WriteObject(m_leaf);
    }
    uint32_t GetClassTag() const override { return kTestNodeTag; }
    uint16_t GetSchema() const override { return kTestNodeSchema; }

    int32_t m_id = 0;
    std::string m_name;
    std::vector<CTestNode*> m_links;
    CTestNode* m_peer = nullptr;
    CTestLeaf* m_leaf = nullptr;
};

// A record that takes the node it names, copies its number and lets it go
// at once, as a reader that keeps only values does.
class CTestCopy : public CPersistentObj
{
public:
    void Read(CObjIStream& in) override
    {
        const std::unique_ptr<CTestNode> node = in.ReadOwnedObjectOf<CTestNode>();
        m_id = node ? node->m_id : -1;
    }
    void Write(CObjOStream& out) override { out.WriteObject(nullptr); }
    uint32_t GetClassTag() const override { return kTestCopyTag; }
    uint16_t GetSchema() const override { return 1; }

    int32_t m_id = -1;
};

inline CPersistentClass<CTestNode> g_testNodeClass;
inline CPersistentClass<CTestLeaf> g_testLeafClass;
inline CPersistentClass<CTestCopy> g_testCopyClass;
