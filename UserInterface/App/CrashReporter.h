#pragma once
// The program's crash reporter: once started, a crash (a fatal signal)
// writes a short report (the signal, the uploads choice, a backtrace) into
// "Crash Reports/" of its database folder before the program ends as it
// would have. Nothing is uploaded: there is no collection service yet, so
// the uploads choice is only recorded in each report.
#include <string>

// Starts the reporter; a second call changes nothing.
void CrashpadInit(const std::string& uploadEndpoint, const std::string& databaseFolder);
void CrashpadSetUploadsEnabled(bool enabled);
bool IsCrashReporterStarted();
bool AreCrashUploadsEnabled();
