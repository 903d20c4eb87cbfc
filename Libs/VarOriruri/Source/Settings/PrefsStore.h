#pragma once
// The settings store: every setting is one typed entry of the user's
// settings file, "$XDG_CONFIG_HOME/Quorvane Software/Quorvane/Settings.xml"
// ($XDG_CONFIG_HOME defaults to ~/.config). A pass opens the store, which
// reads the file afresh, reads or writes entries in memory, and closes it,
// which writes the file back atomically when anything changed. A file that
// does not parse is renamed aside with a log entry and the pass starts from
// no entries; a file that exists but cannot be read makes the store
// unavailable, so it is never overwritten unread.
//
// The same unit answers the platform facts the settings object derives its
// folders and defaults from. Implemented in the Linux layer.
#include "Platform/StringTypes.h"

#include <cstddef>

class CPrefsValue;

// Store handle. The name is accepted for the settings object's sake and not
// used: every settings object reads and writes the same file. Returns 0 when
// the store is open, 2 when it is not available.
int OpenPrefsStore(const wchar_t* name);
void ClosePrefsStore();
bool IsPrefsStoreOpen();

// Reads a number (kind 2, size 8) into data. A stored integer, or a text that
// begins with a number, counts; false leaves data alone (store closed, entry
// absent or of another type).
bool ReadPrefsValue(CPrefsValue* value, void* data, size_t size, int kind);
// Kind 2 stores the 64-bit number at data. Kind 1 stores the wide text at
// data, size being its length in bytes with the terminator (four per
// character), as UTF-8. Other kinds store nothing.
void WritePrefsValue(CPrefsValue* value, void* data, size_t size, int kind);

// The crash-reporting preference ("CrashReporting"): 0 off, 1 collect
// without uploading (also when absent), 2 upload. Both leave the store closed.
int GetCrashReportingPref();
void SetCrashReportingPref(int value);

// The settings file's path (for diagnosis and tests).
std::string GetPrefsFilePath();

// Platform facts.
//
// The resources folder, ending in "/": "<prefix>/share/quorvane/" beside an
// installed program, else the source tree's Resources folder.
OsString GetResourcesFolder();
// The built-in rules folder, ending in "/": "Rules/" of the installed
// resources folder, else the build tree's packed rules.
OsString GetBuiltInRulesFolder();
// The built-in schema folder, ending in "/": the build tree's when the program runs from it.
OsString GetBuiltInSchemasFolder();
// A helper program of the engine: "<prefix>/libexec/quorvane/<name>" beside
// an installed program, else the build tree's; empty when neither is there.
OsString GetHelperProgramPath(const char* name);
// $XDG_DATA_HOME, else ~/.local/share; no trailing "/".
OsString GetUserLibraryFolder();
// $TMPDIR when it is an absolute path, else "/tmp", ending in "/".
OsString GetSystemTempFolder();
// The distribution's name and version from os-release, then the kernel's.
OsString GetOSVersionString();
// The family of the system's default sans-serif font.
OsString GetDefaultMapFontName();
bool SupportsDownloadThreads();

// The process's private temporary folder, ending in "/": made once per
// process with mkdtemp under the system temporary folder as
// "Quorvane<pid>-XXXXXX", mode 0700. Empty when it cannot be made; error
// then says why. Every later call names the same folder, also after it was
// removed: a folder in a shared place is never made again under a name that
// someone else could have taken.
OsString GetProcessTempFolder(std::string* error = nullptr);
// Removes the folder made by GetProcessTempFolder with everything in it,
// without following symbolic links; a folder that is not ours (not a real
// folder, another owner) is left alone. Returns true when it is gone.
bool RemoveProcessTempFolder();
