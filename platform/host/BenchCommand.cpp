#include "platform/host/BenchCommand.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "sdk/host/HostCodes.h"
#include "platform/host/CommandLine.h"
#include "platform/host/DirectEngine.h"
#include "platform/host/HostCommands.h"
#include "platform/host/HostFolder.h"
#include "platform/host/HostRegistry.h"
#include "platform/host/HostSession.h"

const char kBenchUsage[] = "[--size BYTES] [--streams N] [--threads T] [--async]";

namespace {

constexpr DWORD kDefaultSize = 1024 * 1024;
constexpr DWORD kDefaultStreams = 100;
constexpr DWORD kDefaultThreads = 4;
constexpr DWORD kStreamPiece = 64 * 1024;
constexpr DWORD kAppendTotal = 64 * 1024 * 1024;
constexpr DWORD kAppendPiece = 4 * 1024;
constexpr DWORD kScanFlags = 0x63;  // packed, archives, both mail formats: the plug-in's defaults
constexpr double kMB = 1024.0 * 1024.0;

struct BenchRun {
    double dSeconds = 0;
    unsigned nFailed = 0;  // streams that did not come back as clean
};

std::vector<BYTE> RandomBytes(DWORD cb) {
    std::mt19937 generator(20240301);
    std::vector<BYTE> data(cb);
    for (BYTE& b : data) b = BYTE(generator());
    return data;
}

// Runs work(thread) on each of nThreads threads at once; work returns its failures.
BenchRun RunThreads(DWORD nThreads, const std::function<unsigned(DWORD)>& work) {
    std::atomic<unsigned> failed{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (DWORD t = 0; t < nThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                failed += work(t);
            } catch (...) {
                ++failed;
            }
        });
    for (std::thread& thread : threads) thread.join();
    BenchRun run;
    run.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.nFailed = failed;
    return run;
}

// One stream as the host sends it: created, labelled, fed in pieces, verified, released.
bool PluginStream(CHostSession& session, const std::vector<BYTE>& data, DWORD dwThread, DWORD nStream) {
    CPluginInterface plugin(session.Exports());
    if (!plugin) return false;
    plugin->SetLogSink(session.Sink());
    std::string strSource = "http://veltrane-host/bench/" + std::to_string(dwThread) + "/" + std::to_string(nStream);
    if (plugin->SetSource(strSource.c_str(), "application/octet-stream", 0x7F000001, "bench") != DSA_OK) return false;
    for (size_t offset = 0; offset < data.size(); offset += kStreamPiece) {
        DWORD cb = DWORD(std::min<size_t>(kStreamPiece, data.size() - offset));
        if (plugin->AppendData(&data[offset], cb) != DSA_OK) return false;
    }
    return plugin->Verify() == DSA_RESULT_PASS;
}

std::optional<double> AppendSeconds(CHostSession& session) {
    CPluginInterface plugin(session.Exports());
    if (!plugin || plugin->SetSource("http://veltrane-host/bench/append", nullptr, 0x7F000001, "bench") != DSA_OK)
        return std::nullopt;
    std::vector<BYTE> piece = RandomBytes(kAppendPiece);
    auto start = std::chrono::steady_clock::now();
    for (DWORD cb = 0; cb < kAppendTotal; cb += kAppendPiece)
        if (plugin->AppendData(piece.data(), kAppendPiece) != DSA_OK) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string HResultHex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

void PrintRun(const char* pszWhat, const BenchRun& run, DWORD nStreams, DWORD cbSize) {
    double dMB = double(nStreams) * cbSize / kMB;
    std::printf("%-8s %lu streams in %.3f s: %.1f streams/s, %.1f MB/s", pszWhat, static_cast<unsigned long>(nStreams),
                run.dSeconds, nStreams / run.dSeconds, dMB / run.dSeconds);
    if (run.nFailed) std::printf(" (%u not clean or failed)", run.nFailed);
    std::printf("\n");
}

}  // namespace

int RunBench(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {{"--size", true}, {"--streams", true}, {"--threads", true}, {"--async", false}});
    if (!cmd.Operands().empty()) throw CHostError("bench takes no operand: " + cmd.Operands().front());
    const DWORD cbSize = cmd.Number("--size", kDefaultSize, 1, 256 * 1024 * 1024);
    const DWORD nStreams = cmd.Number("--streams", kDefaultStreams, 1, 1000000);
    const DWORD nThreads = cmd.Number("--threads", kDefaultThreads, 1, 64);
    const bool bAsync = cmd.Has("--async");
    const DWORD nTotal = nStreams * nThreads;
    const std::vector<BYTE> data = RandomBytes(cbSize);

    std::printf("bench: %lu threads x %lu streams of %lu bytes, %s scans through the plug-in (1 MB = 1048576 bytes)\n",
                static_cast<unsigned long>(nThreads), static_cast<unsigned long>(nStreams),
                static_cast<unsigned long>(cbSize), bAsync ? "asynchronous" : "synchronous");

    BenchRun plugin;
    std::optional<double> appendSeconds;
    {
        // Read by the plug-in at its first-run start only, so set before it and put back after it.
        std::optional<CScopedRegDword> scanMode;
        if (bAsync) scanMode.emplace(kPluginKey, "ScanSynchronous", 0);
        CHostSession session(nullptr);
        session.RequireReadyEngine();
        plugin = RunThreads(nThreads, [&](DWORD t) {
            unsigned nFailed = 0;
            for (DWORD n = 0; n < nStreams; ++n) nFailed += PluginStream(session, data, t, n) ? 0 : 1;
            return nFailed;
        });
        appendSeconds = AppendSeconds(session);
    }

    // The plug-in has released the engine; the host now drives the same library alone.
    BenchRun engine;
    {
        const std::string strEngineFolder = HostFolder() + "bin\\";
        CDirectEngine direct(strEngineFolder);
        HRESULT hr = direct.Initialise(strEngineFolder + "Bases\\");
        if (hr < 0 && hr != ZNT_E_NO_VALID_BASES)
            throw CHostError("the engine's initialisation failed with " + HResultHex(hr));
        engine = RunThreads(nThreads, [&](DWORD) {
            unsigned nFailed = 0;
            for (DWORD n = 0; n < nStreams; ++n) {
                EngineResultRecord result{kKindFailure, "", 0};
                HRESULT hrScan = direct.ScanMemory(data.data(), cbSize, kScanFlags, &result);
                nFailed += hrScan >= 0 && result.nKind == kKindClean ? 0 : 1;
            }
            return nFailed;
        });
    }

    PrintRun("plug-in:", plugin, nTotal, cbSize);
    PrintRun("engine:", engine, nTotal, cbSize);
    std::printf("plug-in/engine throughput ratio: %.2f\n", engine.dSeconds / plugin.dSeconds);
    if (appendSeconds)
        std::printf("append: 64 MB in 4 KB pieces to one interface in %.3f s (%.1f MB/s)\n", *appendSeconds,
                    kAppendTotal / kMB / *appendSeconds);
    else
        std::printf("append: 64 MB in 4 KB pieces to one interface failed\n");
    return kExitPassed;
}
