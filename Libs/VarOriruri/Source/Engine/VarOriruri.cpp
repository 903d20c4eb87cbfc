// Engine start-up and shut-down: each step starts or stops one service, in
// a fixed order, reported to the log at level 128 and, on start-up, to the
// host's progress and status line.
#include "Engine/VarOriruri.h"

#include "Checking/OpenSpRunner.h"
#include "Checking/TextAnalysis.h"
#include "Crawl/PageRes.h"
#include "Css/CssEngine.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlLibraries.h"
#include "Maps/MapIconList.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"

namespace
{

// The process's private temporary folder could not be made: say so rather
// than fall back to a folder someone else may own.
void ReportMissingTempFolder()
{
    if (!g_thePrefs.m_tmpDir.empty())
        return;
    g_theLog.Log(kLogError, "CVarOriruri::Init: no private temporary folder: %hs\n",
                 g_thePrefs.m_tmpDirError.c_str());
    const OsString message = L"Quorv could not make its private temporary folder (" +
                             Utf8ToOs(g_thePrefs.m_tmpDirError) +
                             L"). Pages cannot be downloaded until TMPDIR names a folder it can write to.";
    AppMessageBox(message.c_str(), kMessageBoxWarning);
}

} // namespace

void CVarOriruri::Init(int loadRules)
{
    g_theLog.Init();
    AppProgress(0);
    IncrementLibraryInstances();
    LoadStopWords();
    ReportMissingTempFolder();
    InitXmlLibraries();
    AppProgress(10);
    CPageRes::Init();
    if (loadRules)
    {
        AppShowStatusText(L"Loading rules");
        g_theLog.Log(kLogStartup, "CVarOriruri::Init: g_theRuleSet.Init()\n");
        g_theRuleSet.Init();
        g_theLog.Log(kLogStartup, "CVarOriruri::Init: g_theWeb.Init()\n");
        g_theWeb.LoadStatusImages();
    }
    else
    {
        g_theLog.Log(kLogStartup, "CVarOriruri::Init: not loading g_theRuleSet\n");
    }
    CCssEngine::Init();
    AppProgress(50);
    g_theLog.Log(kLogStartup, "CVarOriruri::Init: CTextAnalysis::Init()\n");
    AppShowStatusText(L"Loading dictionaries");
    CTextAnalysis::Init();
    AppProgress(60);
    g_theLog.Log(kLogStartup, "CVarOriruri::Init: complete\n");
    AppProgress(100);
    AppShowStatusText(L"");
}

void CVarOriruri::Term()
{
    g_theLog.Log(kLogStartup, "CVarOriruri::Term: CTextAnalysis::Term()\n");
    CTextAnalysis::Term();
    g_theLog.Log(kLogStartup, "CVarOriruri::Term: g_theRuleSet.Term()\n");
    g_theRuleSet.Term();
    CCssEngine::Term();
    CMapIconList::Term();
    g_theWeb.Clear();
    CPageRes::Term();
    // A runner still alive when libxml2 is taken down would keep the
    // per-thread state its parses made.
    COpenSpRunner::EndThisThread();
    TermXmlLibraries();
    // The settings are written and the log closed after everything else has
    // stopped, so that the others' shut-down is still logged.
    CPrefs::Term();
    g_theLog.Stop();
    DecrementLibraryInstances();
}
