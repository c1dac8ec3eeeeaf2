// Prints what archive bombs cost the engine's scans: milliseconds per scan and the memory the
// process peaked at; then what an archive of many members costs against zlib's own inflate.
// Not a test: the figures depend on the machine.
#include <windows.h>
#include <psapi.h>

#include <zlib.h>

#include <cstdio>
#include <random>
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

double MillisecondsOf(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

// Text-like bytes that deflate to about a third.
std::string Words(size_t cb, unsigned nSeed) {
    static const char* const kWords[] = {"proxy ", "stream ", "member ", "archive ", "scan ", "the ", "of ",
                                         "header\r\n", "data ", "engine ", "bases ", "clean "};
    std::mt19937 generator(nSeed);
    std::string text;
    while (text.size() < cb) text += kWords[generator() % (sizeof kWords / sizeof *kWords)];
    text.resize(cb);
    return text;
}

// A ZIP of many deflated members scanned from memory, against zlib inflating the same
// members into one warm buffer: what the archive scan adds to the inflate itself.
void MeasureMembers(CEngineLibrary& engine) {
    const int kRuns = 40;
    const size_t kMembers = 200, kMemberBytes = 64 * 1024;
    std::vector<CZipMember> members;
    std::vector<std::string> packed;
    for (size_t i = 0; i < kMembers; ++i) {
        members.push_back({"member" + std::to_string(i) + ".txt", Words(kMemberBytes, unsigned(i))});
        packed.push_back(Deflate(members.back().strData));
    }
    const std::string zip = Zip(members);

    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    LONG nKind = -1;
    for (int i = 0; i < kRuns; ++i) {
        EngineResultRecord result{};
        CProbe probe;
        engine.ScanMemory(zip.data(), static_cast<DWORD>(zip.size()), &probe, nullptr, &result);
        nKind = result.nKind;
    }
    QueryPerformanceCounter(&end);
    const double dScan = MillisecondsOf(start, end);

    std::vector<BYTE> out(kMemberBytes);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < kRuns; ++i) {
        for (const std::string& member : packed) {
            z_stream stream{};
            inflateInit2(&stream, -MAX_WBITS);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data()));
            stream.avail_in = static_cast<uInt>(member.size());
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
        }
    }
    QueryPerformanceCounter(&end);
    const double dInflate = MillisecondsOf(start, end);
    std::printf("members: a ZIP of %zu deflated members of %zu KB (%zu bytes), %d memory scans: kind %ld, %.0f ms\n",
                kMembers, kMemberBytes / 1024, zip.size(), kRuns, nKind, dScan);
    std::printf("  zlib's own inflate of the same members %d times: %.0f ms; the scan takes %.2fx\n", kRuns, dInflate,
                dScan / dInflate);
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
    MeasureMembers(engine);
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
