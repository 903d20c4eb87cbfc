#pragma once
// OpenSP runs made by a server process (the helper program
// quorv-opensp-server) instead of on a thread of the program. Most of a
// page's run goes on parsing the document type definition its prolog
// names, the same for page after page: a run worker's server parses the
// prolog once and forks for each page with that prolog, the fork parsing
// only what follows it (OpenSpForkProtocol.h). The fork is bounded as a run
// is - without the network, in expansion and in time - and its recording
// is the run's.
//
// A thread keeps a server for each of the last few prologs it met; its
// servers end when it ends, or when a run is stopped or goes wrong.
#include "Checking/Linux/OpenSpForkProtocol.h"
#include "Checking/OpenSpRun.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class COpenSpRecording;

// A copy a server of this thread can run: the setup of that server and
// the run's expansion limit.
struct COpenSpServedCopy
{
    OpenSpFork::CSetup m_setup;
    uint64_t m_expansionLimit = 0;
};

// The copy as a server of this thread would run it (before it tries), for
// a run over a page's copy as RunOpenSp prepares it: the file at copyPath
// (in the run's private folder), whose bytes are copy. None when no server
// can: no helper program, a copy without a prolog the server can fork
// after, or a server that failed that prolog.
std::optional<COpenSpServedCopy> FindOpenSpServer(const std::string& copyPath, std::string_view copy,
                                                  const COpenSpRunSettings& settings);

// The recording of the copy's run by its server. Null when the server did
// not make it (it failed, or the stop flag was set meanwhile); the caller
// runs OpenSP itself then. The recording has no error and no column map:
// those are the caller's.
std::unique_ptr<COpenSpRecording> RecordOpenSpInServer(COpenSpServedCopy served,
                                                       const std::atomic<bool>& stop);

// FindOpenSpServer, then RecordOpenSpInServer; null when no server can.
std::unique_ptr<COpenSpRecording> RecordOpenSpInServer(const std::string& copyPath, std::string_view copy,
                                                       const COpenSpRunSettings& settings,
                                                       const std::atomic<bool>& stop);

// Where the prolog of a copy ends: after the document type declaration,
// which names its definition by an external identifier (PUBLIC or SYSTEM)
// and has no internal subset, and the white space after it, before the next
// markup; preceded only by a byte order mark, an XML declaration and white
// space; at most 16 KB. Zero when the copy has no such prolog: a
// declaration without a definition to read leaves a server nothing to save.
size_t FindOpenSpForkProlog(std::string_view copy);
