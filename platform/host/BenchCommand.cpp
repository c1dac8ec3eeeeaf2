#include "platform/host/BenchCommand.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "framework/UniqueHandle.h"
#include "sdk/host/HostCodes.h"
#include "platform/host/CommandLine.h"
#include "platform/host/HostCodeNames.h"
#include "platform/host/ConfigCommand.h"
#include "platform/host/DirectEngine.h"
#include "platform/host/HostCommands.h"
#include "platform/host/HostFolder.h"
#include "platform/host/HostRegistry.h"
#include "platform/host/HostSession.h"

const char kBenchUsage[] =
    "[--sizes BYTES,...] [--streams N] [--threads T] [--async] [--idle SECONDS] | --apply OVERRIDES";

namespace {

const char kDefaultSizes[] = "65536,1048576,16777216";
constexpr DWORD kMaxSize = 256 * 1024 * 1024;
constexpr DWORD kDefaultStreams = 20;
constexpr DWORD kDefaultThreads = 4;
constexpr DWORD kStreamPiece = 64 * 1024;
constexpr DWORD kAppendTotal = 64 * 1024 * 1024;
constexpr DWORD kAppendPiece = 4 * 1024;
// The plug-in's defaults.
constexpr DWORD kScanFlags = kScanFlagPacked | kScanFlagArchives | kScanFlagEmailDatabase | kScanFlagEmailPlain;
constexpr double kMB = 1024.0 * 1024.0;
constexpr DWORD kApplyStreamSize = 64 * 1024;
constexpr size_t kBlobFixedHead = 13 * 4 + 6 + 4 + 1;  // actions, scan options, level, apply-to-all

// The application lock's sections of one clean stream that must reach the mutex: the
// creation, the source setup, Verify's user check and the release. The user check nested
// in the source setup is the owner's own count; the asynchronous barrier adds one.
constexpr int kLockSectionsSynchronous = 4;
constexpr int kLockSectionsAsynchronous = 5;
// An asynchronous scan's event: created, the engine's worker woken and waiting no more, the
// event set by it and waited for by the stream, and closed.
constexpr int kAsyncEventCalls = 6;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One thread's figures for one size, a stream each, the thread's first stream left out.
struct ThreadFigures {
    std::vector<double> plugin, engine, copy, locks;
    unsigned nFailed = 0;  // streams or scans that did not come back as clean
};

// The pooled figures of every thread, as medians in milliseconds.
struct SizeFigures {
    double dPlugin = 0, dEngine = 0, dCopy = 0, dLocks = 0;
    unsigned nFailed = 0;
};

// What a stream's synchronisation costs when every thread needs it at once.
struct LockWork {
    int nSections;  // on the one shared mutex
    bool bAsyncEvent;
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

// Alternates, on this thread, a stream through the plug-in, the engine's scan of the same
// bytes and one copy of them into warm memory, so that the machine's drift touches all
// three alike.
ThreadFigures MeasureThread(CHostSession& session, CDirectEngine& engine, const std::vector<BYTE>& data,
                            DWORD dwThread, DWORD nStreams) {
    ThreadFigures figures;
    std::vector<BYTE> warm(data.size(), 1);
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

        if (n == 0) continue;  // the thread's first stream warms what it touches
        figures.plugin.push_back(dPlugin);
        figures.engine.push_back(dEngine);
        figures.copy.push_back(dCopy);
        if (!bClean) ++figures.nFailed;
    }
    return figures;
}

void AsyncEventCalls(HANDLE hWake) {
    CUniqueHandle event(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ::ReleaseSemaphore(hWake, 1, nullptr);
    ::WaitForSingleObject(hWake, INFINITE);
    ::SetEvent(event.Get());
    ::WaitForSingleObject(event.Get(), INFINITE);
}

// A stream's lock sections, each a round trip on the mutex that every thread shares, and
// the asynchronous event's calls: per stream, as the threads contend for them together.
std::vector<double> MeasureLocks(HANDLE hShared, LockWork work, DWORD nStreams) {
    std::vector<double> locks;
    CUniqueHandle wake(::CreateSemaphoreA(nullptr, 0, 1, nullptr));
    for (DWORD n = 0; n <= nStreams; ++n) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < work.nSections; ++i) {
            ::WaitForSingleObject(hShared, INFINITE);
            ::ReleaseMutex(hShared);
        }
        if (work.bAsyncEvent) AsyncEventCalls(wake.Get());
        if (n > 0) locks.push_back(MillisecondsSince(start));
    }
    return locks;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each of nThreads threads runs fn(t), all starting together; a thread that throws counts
// as crashed.
unsigned RunThreads(DWORD nThreads, const std::function<void(DWORD)>& fn) {
    std::atomic<unsigned> crashed{0};
    std::atomic<DWORD> ready{0};
    std::vector<std::thread> threads;
    for (DWORD t = 0; t < nThreads; ++t)
        threads.emplace_back([&, t] {
            for (++ready; ready < nThreads;) std::this_thread::yield();
            try {
                fn(t);
            } catch (...) {
                ++crashed;
            }
        });
    for (std::thread& thread : threads) thread.join();
    return crashed;
}

// The streams first; then, in a phase of its own, the lock term with as many threads.
SizeFigures MeasureSize(CHostSession& session, CDirectEngine& engine, DWORD cbSize, DWORD nThreads,
                        DWORD nStreams, LockWork work) {
    const std::vector<BYTE> data = RandomBytes(cbSize);
    std::vector<ThreadFigures> perThread(nThreads);
    unsigned crashed = RunThreads(nThreads, [&](DWORD t) { perThread[t] = MeasureThread(session, engine, data, t, nStreams); });
    CUniqueHandle shared(::CreateMutexA(nullptr, FALSE, nullptr));
    crashed += RunThreads(nThreads, [&](DWORD t) { perThread[t].locks = MeasureLocks(shared.Get(), work, nStreams); });

    ThreadFigures pooled;
    for (const ThreadFigures& f : perThread) {
        pooled.plugin.insert(pooled.plugin.end(), f.plugin.begin(), f.plugin.end());
        pooled.engine.insert(pooled.engine.end(), f.engine.begin(), f.engine.end());
        pooled.copy.insert(pooled.copy.end(), f.copy.begin(), f.copy.end());
        pooled.locks.insert(pooled.locks.end(), f.locks.begin(), f.locks.end());
        pooled.nFailed += f.nFailed;
    }
    SizeFigures figures;
    figures.dPlugin = Median(pooled.plugin);
    figures.dEngine = Median(pooled.engine);
    figures.dCopy = Median(pooled.copy);
    figures.dLocks = Median(pooled.locks);
    figures.nFailed = pooled.nFailed + crashed * nStreams;
    return figures;
}

void PrintSize(DWORD cbSize, DWORD nThreads, LockWork work, const SizeFigures& f) {
    double dFloor = f.dEngine + f.dCopy + f.dLocks;
    std::printf("%lu bytes:\n", static_cast<unsigned long>(cbSize));
    std::printf("  plug-in: %.3f ms a stream, %.1f MB/s over %lu threads", f.dPlugin,
                f.dPlugin > 0 ? nThreads * (cbSize / kMB) / (f.dPlugin / 1000) : 0.0,
                static_cast<unsigned long>(nThreads));
    if (f.nFailed) std::printf(" (%u not clean or failed)", f.nFailed);
    std::printf("\n  engine: %.3f ms a scan\n", f.dEngine);
    std::printf("  floor: %.3f ms = engine %.3f + warm copy %.3f + lock term %.3f (%d lock sections%s on one mutex, "
                "%lu threads at once)\n",
                dFloor, f.dEngine, f.dCopy, f.dLocks, work.nSections,
                work.bAsyncEvent ? (" and the event's " + std::to_string(kAsyncEventCalls) + " calls").c_str() : "",
                static_cast<unsigned long>(nThreads));
    std::printf("  streams a second over the threads: plug-in %.0f, floor %.0f\n",
                f.dPlugin > 0 ? nThreads * 1000 / f.dPlugin : 0.0, dFloor > 0 ? nThreads * 1000 / dFloor : 0.0);
    std::printf("  distance to the floor: %+.1f%%\n", dFloor > 0 ? (f.dPlugin - dFloor) / dFloor * 100 : 0.0);
}

double WorkingSetMB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters) ? counters.WorkingSetSize / kMB
                                                                                      : 0.0;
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

// Walks the blob's elements, for the bench to find where its override list lies.
class CBlobCursor {
public:
    explicit CBlobCursor(const std::vector<BYTE>& blob) : m_blob(blob) {}
    size_t Position() const { return m_pos; }
    void Skip(size_t cb) {
        if (cb > m_blob.size() - m_pos) throw CHostError("the service's configuration blob ends early");
        m_pos += cb;
    }
    DWORD Dword() {
        size_t at = m_pos;
        Skip(4);
        DWORD value;
        std::memcpy(&value, &m_blob[at], 4);
        return value;
    }
    void SkipString() { Skip(Dword()); }

private:
    const std::vector<BYTE>& m_blob;
    size_t m_pos = 0;
};

void AppendDword(std::vector<BYTE>& blob, DWORD value) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    blob.insert(blob.end(), p, p + 4);
}

// The service's own blob with its override list replaced by nOverrides site overrides that
// match no bench stream.
std::vector<BYTE> BlobWithOverrides(const std::vector<BYTE>& current, DWORD nOverrides) {
    CBlobCursor cursor(current);
    cursor.Skip(kBlobFixedHead);
    for (DWORD n = cursor.Dword(); n > 0; --n) {
        cursor.SkipString();
        cursor.Skip(3 + 4);
    }
    const size_t overridesAt = cursor.Position();
    for (DWORD n = cursor.Dword(); n > 0; --n) {
        cursor.SkipString();
        cursor.Skip(4 + 4 + 1);
    }
    std::vector<BYTE> blob(current.begin(), current.begin() + overridesAt);
    AppendDword(blob, nOverrides);
    for (DWORD i = 0; i < nOverrides; ++i) {
        std::string site = "override-" + std::to_string(i) + ".bench.example";
        AppendDword(blob, DWORD(site.size()));
        blob.insert(blob.end(), site.begin(), site.end());
        AppendDword(blob, 1);  // a site name
        AppendDword(blob, 3);  // equals
        blob.push_back(1);
    }
    blob.insert(blob.end(), current.begin() + cursor.Position(), current.end());
    return blob;
}

double TimedApply(IDataScanningInterface* pPlugin, const std::vector<BYTE>& blob) {
    Clock::time_point start = Clock::now();
    DWORD dwResult = pPlugin->SetConfiguration(blob.data(), DWORD(blob.size()));
    if (dwResult != DSA_OK) throw CHostError("SetConfiguration returned " + DescribeHostCode(dwResult));
    return MillisecondsSince(start);
}

// How long the streams of another thread wait while the service applies and saves a
// configuration with nOverrides overrides; the configuration found is applied again after.
void RunApplyBench(CHostSession& session, DWORD nOverrides) {
    CPluginInterface plugin(session.Exports());
    if (!plugin) throw CHostError("PlugFabricateInterface gave no interface");
    const std::vector<BYTE> current = FetchConfiguration(plugin.Get());
    const std::vector<BYTE> large = BlobWithOverrides(current, nOverrides);
    const std::vector<BYTE> data = RandomBytes(kApplyStreamSize);

    // The streams that end after the apply has begun are the ones it may hold up.
    std::atomic<bool> bApplying{false}, bApplied{false};
    std::vector<double> streams;
    unsigned nFailed = 0;
    std::thread streamer([&] {
        for (DWORD n = 0; !bApplied; ++n) {
            Clock::time_point start = Clock::now();
            bool bClean = PluginStream(session, data, 0, n);
            if (!bApplying) continue;
            streams.push_back(MillisecondsSince(start));
            if (!bClean) ++nFailed;
        }
    });
    ::Sleep(100);
    bApplying = true;
    double dApply = 0;
    try {
        dApply = TimedApply(plugin.Get(), large);
    } catch (...) {
        bApplied = true;
        streamer.join();
        throw;
    }
    bApplied = true;
    streamer.join();
    double dRestore = TimedApply(plugin.Get(), current);

    std::printf("apply: %lu overrides in a blob of %lu bytes: SetConfiguration returned after %.3f s\n",
                static_cast<unsigned long>(nOverrides), static_cast<unsigned long>(large.size()), dApply / 1000);
    std::printf("  64 KB streams on another thread meanwhile: %lu, median %.3f ms, the longest %.3f ms",
                static_cast<unsigned long>(streams.size()), Median(streams),
                streams.empty() ? 0.0 : *std::max_element(streams.begin(), streams.end()));
    if (nFailed) std::printf(" (%u not clean or failed)", nFailed);
    std::printf("\n  the configuration found applied again in %.3f s\n", dRestore / 1000);
}

}  // namespace

int RunBench(const std::vector<std::string>& args) {
    CCommandLine cmd(args, {{"--sizes", true},
                            {"--streams", true},
                            {"--threads", true},
                            {"--async", false},
                            {"--idle", true},
                            {"--apply", true}});
    if (!cmd.Operands().empty()) throw CHostError("bench takes no operand: " + cmd.Operands().front());
    if (cmd.Has("--apply")) {
        const DWORD nOverrides = cmd.Number("--apply", 0, 0, 1000000);
        CHostSession session(nullptr);
        session.RequireReadyEngine();
        RunApplyBench(session, nOverrides);
        return kExitPassed;
    }
    const std::vector<DWORD> sizes = ParseSizes(cmd.Text("--sizes", kDefaultSizes));
    const DWORD nStreams = cmd.Number("--streams", kDefaultStreams, 1, 1000000);
    const DWORD nThreads = cmd.Number("--threads", kDefaultThreads, 1, 64);
    const bool bAsync = cmd.Has("--async");
    const LockWork work = {bAsync ? kLockSectionsAsynchronous : kLockSectionsSynchronous, bAsync};

    // Read by the plug-in at its first-run start only, so set before it and put back after it.
    std::optional<CScopedRegDword> scanMode;
    if (bAsync) scanMode.emplace(kPluginKey, "ScanSynchronous", 0);
    CHostSession session(nullptr);
    session.RequireReadyEngine();
    // The plug-in's own engine, scanned by the host directly: same library, same bases.
    CDirectEngine engine(HostFolder() + "bin\\");

    std::printf("bench: %lu threads, %s scans through the plug-in; %lu streams a thread counted after the first "
                "one; medians (1 MB = 1048576 bytes)\n",
                static_cast<unsigned long>(nThreads), bAsync ? "asynchronous" : "synchronous",
                static_cast<unsigned long>(nStreams));
    for (DWORD cbSize : sizes)
        PrintSize(cbSize, nThreads, work, MeasureSize(session, engine, cbSize, nThreads, nStreams, work));
    // What the streams leave behind once none runs, and after the host has been idle.
    if (cmd.Has("--idle")) {
        const DWORD dwIdle = cmd.Number("--idle", 0, 0, 3600);
        std::printf("working set: %.1f MB after the streams ended", WorkingSetMB());
        ::Sleep(dwIdle * 1000);
        std::printf(", %.1f MB after %lu s idle\n", WorkingSetMB(), static_cast<unsigned long>(dwIdle));
    }

    if (std::optional<double> seconds = AppendSeconds(session))
        std::printf("append: 64 MB in 4 KB pieces to one interface in %.3f s (%.1f MB/s)\n", *seconds,
                    kAppendTotal / kMB / *seconds);
    else
        std::printf("append: 64 MB in 4 KB pieces to one interface failed\n");
    return kExitPassed;
}
