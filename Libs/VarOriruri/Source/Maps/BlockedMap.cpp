/*
 * Saves the map of a blocked site and, on request, builds its report. Save first runs the base
 * class's save, then writes the site map as XML, loads that file again and transforms it into the
 * HTML page. Read and Write add only a trace line to the base archive form.
 */
#include "Maps/BlockedMap.h"

#include "Foundation/Files/PathUtil.h"
#include "Foundation/LogContext.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XslDoc.h"
#include "Maps/ListMapPage.h"
#include "Maps/XmlMap.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

void CBlockedMap::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CBlockedMap::Write\n");
    CSiteMap::Write(out);
}

void CBlockedMap::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CBlockedMap::Read\n");
    CSiteMap::Read(in);
}

OsString CBlockedMap::GetXslPath()
{
    return g_thePrefs.m_templateDir + L"_BlockedSite.htm.xsl";
}

void CBlockedMap::Save(const OsString* path, uint32_t flags, int depth)
{
    const OsString xslPath = GetXslPath();
    // The base save gets the first half of the progress range, the report steps the second.
    AppSetProgressRange(0, 50);
    CSiteMap::Save(path, flags, depth);
    const OsString& htmlPath = GetHtmlPath();
    if (flags & MapSave::HtmlPage)
    {
        wchar_t xmlPath[1024] = {};
        ReplaceExtension(htmlPath.c_str(), L".xml", xmlPath, 1024);
        // The report's own stylesheet ships with the application; it is
        // loaded without network access like every other.
        CXslDoc stylesheet;
        stylesheet.Load(xslPath, false);
        // The stylesheet has a say in what the XML must contain, so it has to be loaded before
        // WriteXml runs.
        const uint32_t joined = flags | GetXslExportOptions(stylesheet);
        if (flags & MapSave::Temporary)
        {
            // Both names are recorded before the files are written, so a failure further down
            // still leaves them on record.
            RecordTempFile(htmlPath);
            RecordTempFile(xmlPath);
        }
        AppSetProgressRange(50, 100);
        WriteXml(xmlPath, joined);
        AppProgress(20);
        CXmlDoc siteMap;
        siteMap.LoadDoc(xmlPath, false);
        AppProgress(60);
        stylesheet.RegisterNamespaces();
        SetReportParameters(stylesheet);
        AppProgress(70);
        siteMap.TransformToFile(stylesheet, htmlPath);
        AppProgress(100);
    }
    // Independent of HtmlPage: with Graphics alone the images are copied and no report is made.
    if (flags & MapSave::Graphics)
        CopyGraphicsBesidePage(L"Report", htmlPath);
}
