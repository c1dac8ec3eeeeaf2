// Prints what archive bombs cost the engine's scans: milliseconds per scan and the memory the
// process peaked at. Not a test: the figures depend on the machine.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/engine/ArchiveBuilder.h"
#include "tests/platform/engine/CallbackProbe.h"
#include "tests/platform/engine/EngineLibrary.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

double PeakMegabytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize / 1048576.0;
}

void Measure(CEngineLibrary& engine, const CScratchFolder& scratch, const char* pszName, const std::string& data) {
    const int kRuns = 20;
    std::string path = scratch.Write(pszName, data);
    for (bool bFile : {false, true}) {
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        LONG nKind = -1;
        for (int i = 0; i < kRuns; ++i) {
            EngineResultRecord result{};
            CProbe probe;
            if (bFile)
                engine.ScanFile(path, &probe, nullptr, &result);
            else
                engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probe, nullptr, &result);
            nKind = result.nKind;
        }
        QueryPerformanceCounter(&end);
        double dMs = 1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart / kRuns;
        std::printf("%-10s %8zu bytes, %s scan: kind %ld, %6.2f ms\n", pszName, data.size(),
                    bFile ? "file  " : "memory", nKind, dMs);
    }
}

// The scans run in a process of their own, so that its peak memory is theirs and not that
// of building the bombs.
int ScanFiles(int argc, char** argv) {
    CEngineLibrary engine;
    if (!engine.Module() || FAILED(engine.Initialise(DefaultBasesFolder()))) {
        std::fprintf(stderr, "archive_bench: cannot load %s\n", EngineDllPath().c_str());
        return 2;
    }
    CScratchFolder scratch;
    std::vector<std::string> names, contents;
    for (int i = 2; i + 1 < argc; i += 2) {
        names.push_back(argv[i + 1]);
        contents.push_back(ReadTextFile(argv[i]));
    }
    double dBefore = PeakMegabytes();
    for (size_t i = 0; i < names.size(); ++i) Measure(engine, scratch, names[i].c_str(), contents[i]);
    std::printf("peak working set of the scanning process: %.1f MB before the scans, %.1f MB after\n", dBefore,
                PeakMegabytes());
    return 0;
}

int RunScanner(const CScratchFolder& scratch, const std::vector<std::pair<const char*, std::string>>& bombs) {
    char szSelf[MAX_PATH];
    GetModuleFileNameA(nullptr, szSelf, MAX_PATH);
    std::string command = std::string("\"") + szSelf + "\" --scan";
    for (const auto& bomb : bombs) command += " \"" + scratch.Write(bomb.first, bomb.second) + "\" " + bomb.first;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return 2;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD dwExit = 2;
    GetExitCodeProcess(process.hProcess, &dwExit);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(dwExit);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--scan") return ScanFiles(argc, argv);
    std::printf("bombs: bomb3.zip unpacks to 4 TB, bomb5.zip to 1 PB (zips of 16 zips, 1 GB members of zeros),\n"
                "bomb.gz to 1 GB of zeros\n");
    std::fflush(stdout);
    CScratchFolder scratch;
    return RunScanner(scratch, {{"bomb3.zip", ZipBomb(3)}, {"bomb5.zip", ZipBomb(5)}, {"bomb.gz", GzipBomb()}});
}
