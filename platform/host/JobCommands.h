// The host's jobs run through a scanning interface's Perform: "veltrane-host update",
// "status" and "scan-file".
#pragma once

#include <string>
#include <vector>

#include "sdk/host/DataScanningInterface.h"

extern const char kUpdateUsage[];
extern const char kStatusUsage[];
extern const char kScanFileUsage[];

// The plug-in's status text. A text that fills the buffer up to its terminator may have
// been cut, so it is asked again with a larger one. Throws CHostError when it is refused.
std::string ReadStatusText(IDataScanningInterface* pPlugin);

// A bases update: kExitPassed when it ran or there was nothing to update, kExitJobFailed
// when the plug-in reports the run failed, kExitError for any other answer.
int RunUpdate(const std::vector<std::string>& args);
// Prints the plug-in's status text; kExitError when it cannot be read.
int RunStatus(const std::vector<std::string>& args);
// The plug-in's own file scan of one path, with exit statuses as "scan" gives them.
int RunScanFile(const std::vector<std::string>& args);
