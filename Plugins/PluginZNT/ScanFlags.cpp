#include "Plugins/PluginZNT/ScanFlags.h"

DWORD EngineScanFlags(const ScanOptions& options) {
    DWORD flags = 0;
    if (options.bPacked) flags |= kScanFlagPacked;
    if (options.bArchives) flags |= kScanFlagArchives;
    if (options.bEmailDatabase) flags |= kScanFlagEmailDatabase;
    if (options.bEmailPlain) flags |= kScanFlagEmailPlain;
    if (options.bHeuristic) flags |= options.dwHeuristicLevel;
    return flags;
}
