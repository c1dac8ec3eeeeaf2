// "veltrane-host bench": throughput of clean streams through the plug-in and through the
// engine's memory scan alone, and the cost of collecting one large stream in small pieces.
#pragma once

#include <string>
#include <vector>

extern const char kBenchUsage[];

// Prints figures only and returns kExitPassed; throws CHostError for a usage error or a
// plug-in or engine that cannot start.
int RunBench(const std::vector<std::string>& args);
