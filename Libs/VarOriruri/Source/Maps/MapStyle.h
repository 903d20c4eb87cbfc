#pragma once
// A map style: which map class draws a site map and how it labels and links
// its pages, whether notes, errors and new pages show, which data column is
// charted, the map font and the HTML template. CMapStyle is the base of
// every style class. Its settings are bound to the settings store, one key
// per setting, so the style the global settings hold carries the user's
// choices; every map owns a copy of its own, stored with the map document.
#include "Drawing/DrawingStyle.h"
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"
#include "Settings/PrefsValue.h"

#include <cstdint>
#include <memory>

class CMapStyle : public CPersistentObj, public CDrawingStyle
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("MapS");
    static constexpr uint16_t kSchema = 9;

    // Bits of mapFontStyle.
    static constexpr int64_t kFontBold = 1;
    static constexpr int64_t kFontItalic = 2;
    static constexpr int64_t kFontLineThrough = 4;

    // A new style with the defaults, the font taken from the global settings.
    CMapStyle();
    CMapStyle(const CMapStyle& other);
    CMapStyle& operator=(const CMapStyle&) = delete;

    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return kSchema; }

    // A new copy of the whole style.
    virtual std::unique_ptr<CMapStyle> Clone() const = 0;
    // The style's settings from the settings store (absent keys leave values
    // alone); the store is open around the call.
    virtual void LoadPrefs();
    virtual void SavePrefs();
    virtual int GetStyleNumber() const = 0;
    virtual OsString GetStyleKey() const = 0;
    // "-full", "-shorturl", "-both" or "-fullurl" by titleStyle, else empty.
    virtual OsString GetTitleSuffix() const;
    virtual bool SupportsDataCharts() const { return false; }
    virtual int ReservedQuery() const { return 0; }

    // The style for a number: 0 to 6 the built-in styles, any other number
    // an XSLT style. With copyFrom, the settings every style shares are
    // copied from it.
    static std::unique_ptr<CMapStyle> NewStyle(int number, const CMapStyle* copyFrom);
    // 0 to 6, and 100 up to 99 + the number of the global settings' "XSL
    // Templates".
    static bool IsValidStyleNumber(int64_t number);

    // The HTML template: templatePath unless it is "default" (in any case),
    // else the default template file.
    OsString GetTemplateFile() const;
    // The map font as CSS declarations, each followed by "; ".
    OsString GetFontCss() const;

    // The drawing's view of the style.
    void GetFontRecord(CFontRecord& record) const override;
    const utfstring& GetFontFamily() const override { return mapFontName.m_value; }
    int64_t GetFontPointSize() const override { return mapFontPointSize.m_value; }
    DrawColour GetFontColour() const override { return static_cast<DrawColour>(mapFontColor.m_value); }

    // Page label form: 0 short title, 1 full title, 2 address, 3 title and
    // address, 4 full address.
    CPrefsLong titleStyle{L"titleStyle"};
    // 1: page links relative to the site root.
    CPrefsLong urlStyle{L"urlStyle"};
    CPrefsLong showWhatsNew{L"showWhatsNew"};
    // Page data chart: 0 none, 1 bars, 2 colour scale, 3 pie, 4 polygon.
    CPrefsLong dataStyle{L"dataStyle"};
    CPrefsLong dataColumn{L"dataColumn"};
    CPrefsLong noteStyle{L"noteStyle"};
    CPrefsLong showErrors{L"showErrors"};
    CPrefsLong mapFontPointSize{L"mapFontPointSize"};
    CPrefsLong mapFontStyle{L"mapFontStyle"};
    // 0x00BBGGRR; all bits of the low 32 set means none.
    CPrefsLong mapFontColor{L"mapFontColor"};
    CPrefsUtfStr mapFontName{L"mapFontName"};
    CPrefsUtfStr templatePath{L"templatePath"};
    OsString m_templateFile;

protected:
    // Copies the settings every style shares: the ten numbers, the font
    // name, the template path and the template file.
    void CopySharedSettings(const CMapStyle& from);

private:
    void SetDefaults();
};
