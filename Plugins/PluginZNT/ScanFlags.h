// The engine scan flags of a scan's options: one composition for the service's scans and
// the console's quick scan, which pass the engine the same values.
#pragma once

#include <windows.h>

#include "sdk/engine/EngineApi.h"

struct ScanOptions {
    bool bPacked;
    bool bArchives;
    bool bEmailDatabase;
    bool bEmailPlain;
    bool bHeuristic;
    DWORD dwHeuristicLevel;  // one of the kScanFlagHeuristic levels; taken only with bHeuristic
};

DWORD EngineScanFlags(const ScanOptions& options);
