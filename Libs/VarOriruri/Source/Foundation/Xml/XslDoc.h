#pragma once
// An XSL template: a loaded XML document that also holds the parameters to
// pass to it and, from the first transformation on, its compiled form.
// CXmlDoc::TransformToFile applies it.
//
// Every transformation runs under security settings that refuse writing
// files, creating folders and any network access (reading or writing), so a
// template can only produce its one result.
#include "Foundation/Xml/XmlDoc.h"

#include <libxslt/xsltInternals.h>

#include <map>
#include <string>

// The namespace of the templates' own elements (label, help text, options),
// queried with the prefix "my".
inline constexpr const wchar_t* kTemplateNamespace = L"http://www.quorvane.com/xsl/template";
inline constexpr const wchar_t* kXslNamespace = L"http://www.w3.org/1999/XSL/Transform";
inline constexpr const char* kExsltCommonNamespace = "http://exslt.org/common";

class CXslDoc : public CXmlDoc
{
public:
    CXslDoc() = default;
    ~CXslDoc() override;

    // Loads the template file (CXmlDoc::LoadDoc).
    void Load(const OsString& path, bool allowNetwork = false);
    // Registers the prefixes "xsl" and "my" for queries and points the prefix
    // "exslt-xp" declared on an xsl:stylesheet root at the EXSLT common
    // functions. Run after Load, before querying or transforming.
    void RegisterNamespaces();

    // A string parameter: the template receives exactly this text, never
    // evaluated as an expression. Setting a name again replaces its value.
    void SetParam(const OsString& name, const utfstring& value);
    void SetParamA(const OsString& name, const utfstring& value) { SetParam(name, value); }
    // A number parameter.
    void SetParamLong(const OsString& name, long value);

    // The compiled template, compiled on first use. Throws
    // CXslTransformError when the document does not compile.
    xsltStylesheetPtr Compile();

    struct Param
    {
        utfstring value;
        bool isNumber = false;
    };
    // In ascending byte order of the UTF-8 names.
    const std::map<std::string, Param>& GetParams() const { return m_params; }

private:
    std::map<std::string, Param> m_params;
    xsltStylesheetPtr m_stylesheet = nullptr;
};
