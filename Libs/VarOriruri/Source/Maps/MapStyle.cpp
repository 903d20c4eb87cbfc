/*
 * Holds the settings common to all map styles and carries them between the settings store, the map
 * document and the drawing. A new style starts from defaults, which LoadPrefs or Read then
 * overwrite with what was stored. Write and Read share one fixed field order, with the schema
 * number telling Read which fields an older document has. The template and font getters turn the
 * raw settings into a file path, a font record and CSS.
 */
#include "Maps/MapStyle.h"

#include "Drawing/CssFontFamily.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/LogContext.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Text/AsciiCase.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <cwctype>
#include <initializer_list>

namespace
{
bool IsNoColour(int64_t colour)
{
    // Cut to 32 bits first, so that -1 and 4294967295 both count as no colour.
    return static_cast<int32_t>(colour) == kNoColour;
}
} // namespace

CMapStyle::CMapStyle()
{
    SetDefaults();
}

// The bases are built anew and only the shared values copied, so a derived style must copy its own
// settings in Clone.
CMapStyle::CMapStyle(const CMapStyle& other) : CPersistentObj(), CDrawingStyle()
{
    CopySharedSettings(other);
}

void CMapStyle::SetDefaults()
{
    titleStyle.m_value = 0;
    urlStyle.m_value = 0;
    showWhatsNew.m_value = 0;
    dataStyle.m_value = 0;
    dataColumn.m_value = 0;
    noteStyle.m_value = 1;
    showErrors.m_value = 1;
    mapFontPointSize.m_value = g_thePrefs.m_mapFontSize.m_value;
    mapFontStyle.m_value = 0;
    mapFontColor.m_value = kNoColour;
    mapFontName.m_value = OsToUtf8(g_thePrefs.m_mapFontName.m_value);
    // The word "default" makes GetTemplateFile use m_templateFile, which is fixed here from the
    // template folder in force at this moment.
    templatePath.m_value = "default";
    m_templateFile = FormatStringW(L"%lsTemplate.htm", g_thePrefs.m_mapTemplateDir.c_str());
}

void CMapStyle::CopySharedSettings(const CMapStyle& from)
{
    // Only the values are assigned; each setting stays bound to its own key. A new shared number
    // must be added to this list or copies will lose it.
    for (auto [mine, theirs] : std::initializer_list<std::pair<CPrefsLong*, const CPrefsLong*>>{
             {&titleStyle, &from.titleStyle},
             {&urlStyle, &from.urlStyle},
             {&showWhatsNew, &from.showWhatsNew},
             {&dataStyle, &from.dataStyle},
             {&dataColumn, &from.dataColumn},
             {&noteStyle, &from.noteStyle},
             {&showErrors, &from.showErrors},
             {&mapFontPointSize, &from.mapFontPointSize},
             {&mapFontStyle, &from.mapFontStyle},
             {&mapFontColor, &from.mapFontColor},
         })
        mine->m_value = theirs->m_value;
    mapFontName.m_value = from.mapFontName.m_value;
    templatePath.m_value = from.templatePath.m_value;
    m_templateFile = from.m_templateFile;
}

// The order must match Read exactly, as the fields carry no names. A new field goes at the end
// with a higher kSchema and a matching test in Read. The file behind "default" is not stored, so a
// reopened style takes it from the current settings.
void CMapStyle::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CMapStyle::Write\n");
    out.WriteLong(static_cast<long>(titleStyle.m_value));
    out.WriteLong(static_cast<long>(urlStyle.m_value));
    out.WriteLong(static_cast<long>(showWhatsNew.m_value));
    out.WriteLong(static_cast<long>(showErrors.m_value));
    out.WriteStringUtf8(templatePath.m_value);
    out.WriteStringUtf8(mapFontName.m_value);
    out.WriteLong(static_cast<long>(mapFontPointSize.m_value));
    out.WriteLong(static_cast<long>(mapFontStyle.m_value));
    out.WriteLong(static_cast<long>(dataStyle.m_value));
    out.WriteLong(static_cast<long>(dataColumn.m_value));
    out.WriteLong(static_cast<long>(mapFontColor.m_value));
    out.WriteLong(static_cast<long>(noteStyle.m_value));
}

void CMapStyle::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CMapStyle::Read\n");
    // Fields newer than the stored schema keep the values they had before the call. A schema 5
    // document, for instance, supplies the label and link forms, the two show flags and the
    // template path, while font, data and note settings stay untouched.
    const uint16_t schema = in.GetStoredSchema(this);
    titleStyle.m_value = in.ReadLong();
    urlStyle.m_value = in.ReadLong();
    if (schema >= 3)
    {
        showWhatsNew.m_value = in.ReadLong();
        showErrors.m_value = in.ReadLong();
    }
    if (schema >= 5)
        templatePath.m_value = in.ReadStringUtf8();
    if (schema >= 7)
    {
        mapFontName.m_value = in.ReadStringUtf8();
        mapFontPointSize.m_value = in.ReadLong();
        mapFontStyle.m_value = in.ReadLong();
    }
    if (schema >= 9)
    {
        dataStyle.m_value = in.ReadLong();
        dataColumn.m_value = in.ReadLong();
        mapFontColor.m_value = in.ReadLong();
        noteStyle.m_value = in.ReadLong();
    }
}

// The template path is neither loaded nor saved here; it travels with the document only. If the
// loaded values do not pass IsValid, all shared settings return to their defaults and not just the
// bad one.
void CMapStyle::LoadPrefs()
{
    for (CPrefsLong* number :
         {&titleStyle, &urlStyle, &showWhatsNew, &dataStyle, &dataColumn, &noteStyle, &showErrors})
        number->Load();
    mapFontName.Load();
    for (CPrefsLong* number : {&mapFontPointSize, &mapFontStyle, &mapFontColor})
        number->Load();
    if (!IsValid())
        SetDefaults();
}

void CMapStyle::SavePrefs()
{
    for (CPrefsLong* number :
         {&titleStyle, &urlStyle, &showWhatsNew, &dataStyle, &dataColumn, &noteStyle, &showErrors})
        number->Save();
    mapFontName.Save();
    for (CPrefsLong* number : {&mapFontPointSize, &mapFontStyle, &mapFontColor})
        number->Save();
}

OsString CMapStyle::GetTitleSuffix() const
{
    switch (titleStyle.m_value)
    {
    case 1:
        return L"-full";
    case 2:
        return L"-shorturl";
    case 3:
        return L"-both";
    case 4:
        return L"-fullurl";
    // Zero and any number not known here give no suffix.
    default:
        return L"";
    }
}

bool CMapStyle::IsValidStyleNumber(int64_t number)
{
    const auto templates = static_cast<int64_t>(g_thePrefs.m_xslTemplates.m_value.size());
    // XSLT styles count from 100: with three templates 100 to 102 are valid, and with none the
    // upper bound is 99, so no such number passes.
    return (number >= 0 && number <= 6) || (number >= 100 && number <= 99 + templates);
}

OsString CMapStyle::GetTemplateFile() const
{
    return EqualsIgnoringAsciiCase(templatePath.m_value, "default") ? m_templateFile
                                                                     : Utf8ToOs(templatePath.m_value);
}

void CMapStyle::GetFontRecord(CFontRecord& record) const
{
    record = CFontRecord{};
    // Stored negative: 12 points give -12.
    record.height = -mapFontPointSize.m_value;
    record.weight = (mapFontStyle.m_value & kFontBold) ? 400 : 0;
    const OsString face = Utf8ToOs(mapFontName.m_value);
    // One place is kept back for the closing zero, which the cleared record already holds; a
    // longer name is cut.
    const size_t length = std::min(face.size(), std::size(record.faceName) - 1);
    std::copy_n(face.begin(), length, record.faceName);
}

// The style bits are tested one by one, so a value of 3 gives both bold and italic.
OsString CMapStyle::GetFontCss() const
{
    OsString css = FormatStringW(L"font-size:%ldpt; ", static_cast<long>(mapFontPointSize.m_value));
    css += L"font-family:" + Utf8ToOs(FormatCssFontFamily(mapFontName.m_value.c_str())) + L"; ";
    if (mapFontStyle.m_value & kFontBold)
        css += L"font-weight:bold; ";
    if (mapFontStyle.m_value & kFontItalic)
        css += L"font-style:italic; ";
    if (mapFontStyle.m_value & kFontLineThrough)
        css += L"text-decoration:line-through; ";
    // Text and background colour are written together or not at all, so that the page never sets
    // one without the other.
    if (!IsNoColour(mapFontColor.m_value))
    {
        const auto colour = static_cast<uint32_t>(mapFontColor.m_value);
        const auto back = static_cast<uint32_t>(GetDefaultBackColour());
        // Red is the lowest byte: 0x00FF8000 gives rgb(0,128,255).
        css += FormatStringW(L"color:rgb(%u,%u,%u); ", colour & 0xFF, (colour >> 8) & 0xFF,
                             (colour >> 16) & 0xFF);
        css += FormatStringW(L"background-color:rgb(%u,%u,%u); ", back & 0xFF, (back >> 8) & 0xFF,
                             (back >> 16) & 0xFF);
    }
    return css;
}
