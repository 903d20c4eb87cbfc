#pragma once
// One named number of an XSLT map style: the new default of the
// stylesheet's top-level parameter of that name. An empty name is not
// applied. Parameters arrive with a stored document and travel with their
// style.
#include "Foundation/Archive/PersistentObj.h"

#include <string>

class CXmlMapParam : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("XmlP");
    static constexpr uint16_t kSchema = 1;

    CXmlMapParam() = default;
    CXmlMapParam(std::string name, int32_t value) : m_name(std::move(name)), m_value(value) {}

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }
    bool CanPreCreate() const override { return false; }

    std::string m_name;
    int32_t m_value = 0;
};
