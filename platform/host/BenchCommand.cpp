#include "platform/host/BenchCommand.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "Plugins/PluginZNT/HostCodes.h"
#include "common/UniqueHandle.h"
#include "platform/host/CommandLine.h"
#include "platform/host/DirectEngine.h"
#include "platform/host/HostCommands.h"
#include "platform/host/HostFolder.h"
#include "platform/host/HostRegistry.h"
#include "platform/host/HostSession.h"

const char kBenchUsage[] = "[--sizes BYTES,...] [--streams N] [--threads T] [--async]";

namespace {

const char kDefaultSizes[] = "65536,1048576,16777216";
constexpr DWORD kMaxSize = 256 * 1024 * 1024;
constexpr DWORD kDefaultStreams = 20;
constexpr DWORD kDefaultThreads = 4;
constexpr DWORD kStreamPiece = 64 * 1024;
constexpr DWORD kAppendTotal = 64 * 1024 * 1024;
constexpr DWORD kAppendPiece = 4 * 1024;
constexpr DWORD kScanFlags = 0x63;  // packed, archives, both mail formats: the plug-in's defaults
constexpr int kRoundTrips = 8;      // mutex round trips timed together, for a clock-sized figure
constexpr double kMB = 1024.0 * 1024.0;

// The application lock's sections of one clean stream that must reach the mutex: the
// creation, the source setup, Verify's user check and the release. The user check nested
// in the source setup is the owner's own count; the asynchronous barrier adds one.
constexpr int kLockSectionsSynchronous = 4;
constexpr int kLockSectionsAsynchronous = 5;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One thread's figures for one size, a stream each, the thread's first stream left out.
struct ThreadFigures {
    std::vector<double> plugin, engine, copy, roundTrip;
    unsigned nFailed = 0;  // streams or scans that did not come back as clean
};

// The pooled figures of every thread, as medians in milliseconds.
struct SizeFigures {
    double dPlugin = 0, dEngine = 0, dCopy = 0, dRoundTrip = 0;
    unsigned nFailed = 0;
};

std::vector<BYTE> RandomBytes(DWORD cb) {
    std::mt19937 generator(20240301);
    std::vector<BYTE> data(cb);
    for (BYTE& b : data) b = BYTE(generator());
    return data;
}

std::vector<DWORD> ParseSizes(const std::string& text) {
    std::vector<DWORD> sizes;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find(',', start), text.size());
        DWORD cb = 0;
        if (!ParseDecimal(text.substr(start, end - start), cb) || cb == 0 || cb > kMaxSize)
            throw CHostError("--sizes wants a list of byte counts from 1 to " + std::to_string(kMaxSize) + ": " +
                             text);
        sizes.push_back(cb);
        start = end + 1;
    }
    return sizes;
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

double RoundTripMilliseconds(HANDLE hMutex) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kRoundTrips; ++i) {
        ::WaitForSingleObject(hMutex, INFINITE);
        ::ReleaseMutex(hMutex);
    }
    return MillisecondsSince(start) / kRoundTrips;
}

// Alternates, on this thread, a stream through the plug-in, the engine's scan of the same
// bytes, one copy of them into warm memory and the mutex round trips, so that the
// machine's drift touches all four alike.
ThreadFigures MeasureThread(CHostSession& session, CDirectEngine& engine, const std::vector<BYTE>& data,
                            DWORD dwThread, DWORD nStreams) {
    ThreadFigures figures;
    std::vector<BYTE> warm(data.size(), 1);
    CUniqueHandle mutex(::CreateMutexA(nullptr, FALSE, nullptr));
    for (DWORD n = 0; n <= nStreams; ++n) {
        Clock::time_point start = Clock::now();
        bool bClean = PluginStream(session, data, dwThread, n);
        double dPlugin = MillisecondsSince(start);

        EngineResultRecord result{kKindFailure, "", 0};
        start = Clock::now();
        HRESULT hr = engine.ScanMemory(data.data(), DWORD(data.size()), kScanFlags, &result);
        double dEngine = MillisecondsSince(start);
        bClean = bClean && hr >= 0 && result.nKind == kKindClean;

        start = Clock::now();
        std::memcpy(warm.data(), data.data(), data.size());
        double dCopy = MillisecondsSince(start);

        double dRoundTrip = RoundTripMilliseconds(mutex.Get());
        if (n == 0) continue;  // the thread's first stream warms what it touches
        figures.plugin.push_back(dPlugin);
        figures.engine.push_back(dEngine);
        figures.copy.push_back(dCopy);
        figures.roundTrip.push_back(dRoundTrip);
        if (!bClean) ++figures.nFailed;
    }
    return figures;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

SizeFigures MeasureSize(CHostSession& session, CDirectEngine& engine, DWORD cbSize, DWORD nThreads,
                        DWORD nStreams) {
    const std::vector<BYTE> data = RandomBytes(cbSize);
    std::vector<ThreadFigures> perThread(nThreads);
    std::atomic<unsigned> crashed{0};
    std::vector<std::thread> threads;
    for (DWORD t = 0; t < nThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                perThread[t] = MeasureThread(session, engine, data, t, nStreams);
            } catch (...) {
                ++crashed;
            }
        });
    for (std::thread& thread : threads) thread.join();

    ThreadFigures pooled;
    for (const ThreadFigures& f : perThread) {
        pooled.plugin.insert(pooled.plugin.end(), f.plugin.begin(), f.plugin.end());
        pooled.engine.insert(pooled.engine.end(), f.engine.begin(), f.engine.end());
        pooled.copy.insert(pooled.copy.end(), f.copy.begin(), f.copy.end());
        pooled.roundTrip.insert(pooled.roundTrip.end(), f.roundTrip.begin(), f.roundTrip.end());
        pooled.nFailed += f.nFailed;
    }
    SizeFigures figures;
    figures.dPlugin = Median(pooled.plugin);
    figures.dEngine = Median(pooled.engine);
    figures.dCopy = Median(pooled.copy);
    figures.dRoundTrip = Median(pooled.roundTrip);
    figures.nFailed = pooled.nFailed + crashed * nStreams;
    return figures;
}

void PrintSize(DWORD cbSize, DWORD nThreads, int nSections, const SizeFigures& f) {
    double dFloor = f.dEngine + f.dCopy + nSections * f.dRoundTrip;
    std::printf("%lu bytes:\n", static_cast<unsigned long>(cbSize));
    std::printf("  plug-in: %.3f ms a stream, %.1f MB/s over %lu threads", f.dPlugin,
                f.dPlugin > 0 ? nThreads * (cbSize / kMB) / (f.dPlugin / 1000) : 0.0,
                static_cast<unsigned long>(nThreads));
    if (f.nFailed) std::printf(" (%u not clean or failed)", f.nFailed);
    std::printf("\n  engine: %.3f ms a scan\n", f.dEngine);
    std::printf("  floor: %.3f ms = engine %.3f + warm copy %.3f + %d lock sections x %.3f round trip\n", dFloor,
                f.dEngine, f.dCopy, nSections, f.dRoundTrip);
    std::printf("  distance to the floor: %+.1f%%\n", dFloor > 0 ? (f.dPlugin - dFloor) / dFloor * 100 : 0.0);
}

std::optional<double> AppendSeconds(CHostSession& session) {
    CPluginInterface plugin(session.Exports());
    if (!plugin || plugin->SetSource("http://veltrane-host/bench/append", nullptr, 0x7F000001, "bench") != DSA_OK)
        return std::nullopt;
    std::vector<BYTE> piece = RandomBytes(kAppendPiece);
    Clock::time_point start = Clock::now();
    for (DWORD cb = 0; cb < kAppendTotal; cb += kAppendPiece)
        if (plugin->AppendData(piece.data(), kAppendPiece) != DSA_OK) return std::nullopt;
    return MillisecondsSince(start) / 1000;
}

}  // namespace

int RunBench(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {{"--sizes", true}, {"--streams", true}, {"--threads", true}, {"--async", false}});
    if (!cmd.Operands().empty()) throw CHostError("bench takes no operand: " + cmd.Operands().front());
    const std::vector<DWORD> sizes = ParseSizes(cmd.Text("--sizes", kDefaultSizes));
    const DWORD nStreams = cmd.Number("--streams", kDefaultStreams, 1, 1000000);
    const DWORD nThreads = cmd.Number("--threads", kDefaultThreads, 1, 64);
    const bool bAsync = cmd.Has("--async");
    const int nSections = bAsync ? kLockSectionsAsynchronous : kLockSectionsSynchronous;

    // Read by the plug-in at its first-run start only, so set before it and put back after it.
    std::optional<CScopedRegDword> scanMode;
    if (bAsync) scanMode.emplace(kInstalledPluginKey, "ScanSynchronous", 0);
    CHostSession session(nullptr);
    session.RequireReadyEngine();
    // The plug-in's own engine, scanned by the host directly: same library, same bases.
    CDirectEngine engine(HostFolder() + "bin\\");

    std::printf("bench: %lu threads, %s scans through the plug-in; %lu streams a thread counted after the first "
                "one; medians (1 MB = 1048576 bytes)\n",
                static_cast<unsigned long>(nThreads), bAsync ? "asynchronous" : "synchronous",
                static_cast<unsigned long>(nStreams));
    for (DWORD cbSize : sizes) PrintSize(cbSize, nThreads, nSections, MeasureSize(session, engine, cbSize, nThreads, nStreams));

    if (std::optional<double> seconds = AppendSeconds(session))
        std::printf("append: 64 MB in 4 KB pieces to one interface in %.3f s (%.1f MB/s)\n", *seconds,
                    kAppendTotal / kMB / *seconds);
    else
        std::printf("append: 64 MB in 4 KB pieces to one interface failed\n");
    return kExitPassed;
}
