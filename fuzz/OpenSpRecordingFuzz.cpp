// libFuzzer target for the recording and replay of OpenSP runs: arbitrary
// bytes are a page, validated as SGML or XML (the first byte chooses, and
// whether a srcdoc frame's declaration goes in front), once with the
// transcript application and once recorded and replayed into it. The two
// transcripts and ends must be the same, and neither run may crash, hang,
// leak or trip a sanitizer.
#include "Checking/OpenSpRecording.h"
#include "Checking/OpenSpRun.h"
#include "Checking/OpenSpTranscript.h"
#include "Foundation/Text/TextConversion.h"
#include "FuzzSupport.h"
#include "Settings/PrefsStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const std::string page = WriteFuzzInput("opensp-recording", data + 1, size - 1).string();
    static const std::string work = []
    {
        const std::filesystem::path folder = FuzzInputPath("opensp-recording-runs");
        std::filesystem::create_directories(folder);
        return folder.string();
    }();
    COpenSpRunSettings settings;
    settings.m_xml = (choice & 1) != 0;
    settings.m_catalog =
        OsToUtf8(GetBuiltInSchemasFolder()) + (settings.m_xml ? "sgml-lib/xml.soc" : "sgml-lib/sgml.soc");
    settings.m_workFolder = work;
    settings.m_prefix = (choice & 2) != 0 ? "<!DOCTYPE html>" : "";
    settings.m_expansionLimit = (choice & 4) != 0 ? 512 : 1u << 20;

    CTranscript live;
    CColumnMap liveColumns;
    std::string liveError;
    const OpenSpRunEnd liveEnd = RunOpenSp(page, settings, live, liveColumns, liveError);

    COpenSpRecorder recorder;
    CColumnMap columns;
    std::string error;
    const OpenSpRunEnd end = RunOpenSp(page, settings, recorder, columns, error);
    const auto recording = recorder.Take(end, error, columns);
    CTranscript replayed;
    const OpenSpRunEnd replayedEnd = recording->Replay(replayed, settings.m_timeLimit);
    // A run stopped by the time limit ends wherever it was.
    if (liveEnd == OpenSpRunEnd::TimeLimit || end == OpenSpRunEnd::TimeLimit)
        return 0;
    if (replayedEnd != liveEnd || replayed.Take() != live.Take() || !(recording->m_columns == liveColumns))
        std::abort();
    return 0;
}
