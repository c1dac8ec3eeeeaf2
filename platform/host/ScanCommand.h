// "veltrane-host scan": each file as one data stream through the plug-in, with its verdict
// and, for a rejected file, the blocked-content page.
#pragma once

#include <string>
#include <vector>

extern const char kScanUsage[];

// kExitPassed when every file passed, kExitRejected when one was rejected, kExitError when
// anything failed (throws CHostError for a usage error or a plug-in that cannot start).
int RunScan(const std::vector<std::string>& args);
