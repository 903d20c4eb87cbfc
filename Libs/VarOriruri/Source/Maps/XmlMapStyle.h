#pragma once
// A map style driven by an XSLT stylesheet of the map templates folder: the
// style numbered 100 + i uses the file at position i of the global settings'
// "XSL Templates".
#include "Maps/MapStyle.h"
#include "Maps/XmlMapParam.h"

#include <array>

class CXmlMapStyle : public CMapStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("XmlS");
    static constexpr int kFirstStyleNumber = 100;
    static constexpr int kParameterCount = 10;

    // The style for the number, with the template file at its position (an
    // empty name when the list has none).
    explicit CXmlMapStyle(int number = kFirstStyleNumber);

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    std::unique_ptr<CMapStyle> Clone() const override;
    int GetStyleNumber() const override { return m_styleNumber; }
    // The file name without ".xslt", dots and spaces, A to Z lowered.
    OsString GetStyleKey() const override;

    const utfstring& GetTemplateFileName() const { return m_templateFileName; }
    const std::array<CXmlMapParam, kParameterCount>& GetParameters() const { return m_parameters; }
    std::array<CXmlMapParam, kParameterCount>& GetParameters() { return m_parameters; }

private:
    // After reading: the stored file's position in "XSL Templates", else the
    // stored position when it still exists, else the first template.
    void ResolveStyleNumber();

    int m_styleNumber;
    utfstring m_templateFileName;
    std::array<CXmlMapParam, kParameterCount> m_parameters;
};
