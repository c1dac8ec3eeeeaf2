// veltrane-host: the command-line stand-in for the proxy host.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/BenchCommand.h"
#include "platform/host/ConfigCommand.h"
#include "platform/host/ConsoleCommand.h"
#include "platform/host/HostCommands.h"
#include "platform/host/HostError.h"
#include "platform/host/JobCommands.h"
#include "platform/host/ScanCommand.h"

namespace {

// A new command is one more row.
const HostCommand kCommands[] = {
    {"scan", kScanUsage, RunScan},
    {"scan-file", kScanFileUsage, RunScanFile},
    {"status", kStatusUsage, RunStatus},
    {"update", kUpdateUsage, RunUpdate},
    {"config", kConfigUsage, RunConfig},
    {"bench", kBenchUsage, RunBench},
    {"console", kConsoleUsage, RunConsole},
    {"console-instance", nullptr, RunConsoleInstance},  // the console's own process; not listed
};

// Commands with a null usage are skipped; an empty usage prints the name without a trailing space.
void PrintUsage(FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const HostCommand& command : kCommands)
        if (command.pszUsage)
            std::fprintf(out, "  veltrane-host %s%s%s\n", command.pszName, *command.pszUsage ? " " : "",
                         command.pszUsage);
}

// The match is exact and case-sensitive, and it also finds commands that the usage leaves out. The
// pointer goes into the static table; null means no such command.
const HostCommand* FindCommand(const char* pszName) {
    for (const HostCommand& command : kCommands)
        if (std::strcmp(command.pszName, pszName) == 0) return &command;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Pages and log lines go out byte for byte, with the line ends they carry.
    _setmode(_fileno(stdout), _O_BINARY);
    // In text mode each "\n" would gain a "\r", turning a "\r\n" into "\r\r\n".
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitError;
    }
    // Tested before the table, so a row named "help" would never run.
    if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(stdout);
        return kExitPassed;
    }
    const HostCommand* command = FindCommand(argv[1]);
    if (!command) {
        std::fprintf(stderr, "veltrane-host: unknown command \"%s\"\n", argv[1]);
        PrintUsage(stderr);
        return kExitError;
    }
    try {
        // With no words after the command, argv + 2 equals argv + argc and the vector is empty.
        return command->pfnRun(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        // Flushed first, so that the error follows the command's own output when both streams go
        // to one place. The command's locals are already destroyed here, so a session it held has
        // stopped its plug-in.
        std::fflush(stdout);
        std::fprintf(stderr, "veltrane-host: %s\n", e.what());
        return kExitError;
    } catch (...) {
        std::fflush(stdout);
        std::fprintf(stderr, "veltrane-host: unexpected failure\n");
        return kExitError;
    }
}
