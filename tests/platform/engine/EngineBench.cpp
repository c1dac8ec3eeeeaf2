// Prints the engine's synchronous memory scan speed over random data, for the default bases
// and for 1, 100 and 10000 random signatures, next to a plain read of the same buffer in the
// same run; then the load time and the memory of bases files of the largest size.
#include <windows.h>
#include <emmintrin.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/platform/engine/CallbackProbe.h"
#include "tests/platform/engine/EngineLibrary.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

// A multiple of 64, so the plain read, which goes in steps of 64 bytes, covers the whole buffer in
// 1048576 turns.
constexpr size_t kDataBytes = 64 * 1024 * 1024;
// Odd, so that Median returns a rate that was really measured: of five sorted values, the one at
// index 2.
constexpr int kRuns = 5;
constexpr int kLoads = 3;
// The largest file the engine takes; the bases tests have it refuse one that is slightly larger.
constexpr size_t kBasesFileBytes = 16 * 1024 * 1024;
constexpr size_t kLongPatternBytes = 1024;
constexpr double kMegabyte = 1024.0 * 1024.0;

std::string RandomBytes(std::mt19937& rng, size_t cb) {
    // Drawn as int because the standard does not allow character types for this distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(cb, '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    return s;
}

double Seconds(const std::function<void()>& run) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    run();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// Takes its own copy, as it sorts. The list must not be empty; with an even count the result is
// the upper of the two middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every 16 bytes of the buffer loaded once and summed, so that the reads cannot be left out.
double PlainReadMegabytesPerSecond(const std::string& data) {
    std::vector<double> rates;
    for (int i = 0; i < kRuns; ++i) {
        // The volatile store makes the sums count as used, which keeps the compiler from dropping
        // the loop.
        volatile int nSink = 0;
        double dSeconds = Seconds([&] {
            const __m128i* p = reinterpret_cast<const __m128i*>(data.data());
            // Four independent sums let the processor overlap the additions; with a single one
            // each addition would wait for the one before, and the figure would show that chain
            // rather than the memory.
            __m128i a = _mm_setzero_si128(), b = a, c = a, d = a;
            for (size_t n = data.size() / 64; n > 0; --n, p += 4) {
                // Unaligned loads, since a std::string gives no promise of 16-byte alignment.
                a = _mm_add_epi32(a, _mm_loadu_si128(p));
                b = _mm_add_epi32(b, _mm_loadu_si128(p + 1));
                c = _mm_add_epi32(c, _mm_loadu_si128(p + 2));
                d = _mm_add_epi32(d, _mm_loadu_si128(p + 3));
            }
            nSink = _mm_cvtsi128_si32(_mm_add_epi32(_mm_add_epi32(a, b), _mm_add_epi32(c, d)));
        });
        // Bytes to megabytes, then per second: 64 MB read in 0.01 s gives 6400 MB/s.
        rates.push_back(double(data.size()) / kMegabyte / dSeconds);
    }
    return Median(rates);
}

// The median of kRuns scans of the data, in MB/s; 0 when a scan fails or finds something.
double ScanMegabytesPerSecond(CEngineLibrary& engine, const std::string& data) {
    std::vector<double> rates;
    for (int i = 0; i < kRuns; ++i) {
        EngineResultRecord result{};
        HRESULT hr = E_FAIL;
        double dSeconds = Seconds([&] {
            // Made anew for each run, inside the timed part. With no request handle and a result
            // record the call is synchronous, so the time covers the whole scan.
            CProbe probe;
            hr = engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probe, nullptr, &result);
        });
        if (hr != S_OK || result.nKind != kKindClean) return 0;
        rates.push_back(double(data.size()) / kMegabyte / dSeconds);
    }
    return Median(rates);
}

size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    // The memory the process has committed for itself, whether or not it is resident; 0 if the
    // query fails, as the counters start zeroed.
    return counters.PagefileUsage;
}

// A bases file as large as one may be, of random signatures of the longest pattern.
std::string LongSignatureBases(std::mt19937& rng, size_t nFile, size_t& nSignatures) {
    // Each call draws fresh bytes from the shared generator, so even the sample line measured
    // below moves the random sequence on.
    auto signature = [&](size_t i) {
        return CTestSignature{1, "Long." + std::to_string(nFile) + "." + std::to_string(i), RandomBytes(rng, kLongPatternBytes)};
    };
    // An upper bound for one record: the index has six digits, more than any real one here, and
    // the header is counted in as well. The loop below can therefore multiply by it and stay
    // within the limit without building the text. At 2048 hex digits a pattern, fewer than 8192
    // signatures fit.
    const size_t cbMostLine = BasesText(1, "2024-01-15", {signature(999999)}).size();
    std::vector<CTestSignature> signatures;
    while ((signatures.size() + 1) * cbMostLine <= kBasesFileBytes) signatures.push_back(signature(signatures.size()));
    nSignatures = signatures.size();
    return BasesText(1 + unsigned(nFile), "2024-01-15", signatures);
}

bool PrintScanSpeeds(CEngineLibrary& engine, std::mt19937& rng) {
    const std::string data = RandomBytes(rng, kDataBytes);
    const double dRead = PlainReadMegabytesPerSecond(data);
    std::printf("memory scan of %u MB of random data, median of %d runs\n", unsigned(kDataBytes >> 20), kRuns);
    std::printf("%-18s %10.1f MB/s\n", "plain read", dRead);
    std::printf("%-18s %10s %8s\n", "bases", "MB/s", "of read");
    // Loads one set of bases, scans, prints and unloads. Only a refused load ends the run; a scan
    // that fails or finds something shows as 0.0 MB/s.
    auto row = [&](const std::string& strBases, const std::string& strFolder) {
        if (engine.Initialise(strFolder) != S_OK) {
            std::fprintf(stderr, "the engine refused the bases: %s\n", strBases.c_str());
            return false;
        }
        double dRate = ScanMegabytesPerSecond(engine, data);
        std::printf("%-18s %10.1f %7.1f%%\n", strBases.c_str(), dRate, 100.0 * dRate / dRead);
        engine.Deinitialise();
        return true;
    };
    if (!row("default bases", DefaultBasesFolder())) return false;
    for (int nSignatures : {1, 100, 10000}) {
        std::vector<CTestSignature> signatures;
        // The lengths cycle through 12 to 16 bytes; i = 7 gives 12 + 2 = 14. Even 12 random bytes
        // are practically certain not to occur in the 64 MB of data, so the scan stays clean and
        // runs to the end.
        for (int i = 0; i < nSignatures; ++i)
            signatures.push_back({1, "Bench." + std::to_string(i), RandomBytes(rng, 12 + i % 5)});
        CScratchFolder folder;
        folder.Write("bench.znb", BasesText(1, "2024-01-15", signatures));
        if (!row(std::to_string(nSignatures) + " signatures", folder.Path())) return false;
    }
    return true;
}

// A load that fails is reported in its row.
void PrintLoads(CEngineLibrary& engine, std::mt19937& rng) {
    std::printf("loading bases files of %u MB of %u-byte signatures, median of %d loads\n",
                unsigned(kBasesFileBytes >> 20), unsigned(kLongPatternBytes), kLoads);
    std::printf("%6s %11s %11s %8s %10s %12s\n", "files", "signatures", "pattern MB", "load s", "bases MB",
                "per pattern");
    for (size_t nFiles : {size_t(1), size_t(3)}) {
        CScratchFolder folder;
        size_t nSignatures = 0;
        for (size_t i = 0; i < nFiles; ++i) {
            size_t n = 0;
            folder.Write("long" + std::to_string(i) + ".znb", LongSignatureBases(rng, i, n));
            nSignatures += n;
        }
        const double dPattern = double(nSignatures * kLongPatternBytes);
        // The row is printed in two parts: this one before the loads, the rest with the line end
        // once they are done or one has failed.
        std::printf("%6u %11u %11.1f", unsigned(nFiles), unsigned(nSignatures), dPattern / kMegabyte);
        // Each load follows one of an empty folder, so the workers run already and the
        // memory figures are the bases' own.
        CScratchFolder empty;
        std::vector<double> loads;
        size_t cbMemory = 0;
        HRESULT hr = S_OK;
        for (int i = 0; i < kLoads && hr == S_OK; ++i) {
            // The result is ignored, since a folder without bases gives an error although the
            // engine starts. It also replaces the bases of the previous turn, so that cbBefore
            // does not include them.
            engine.Initialise(empty.Path());
            size_t cbBefore = PrivateBytes();
            loads.push_back(Seconds([&] { hr = engine.Initialise(folder.Path()); }));
            // Each turn overwrites the figure, so the row shows the memory of the last load but
            // the median of the times.
            cbMemory = PrivateBytes() - cbBefore;
        }
        engine.Deinitialise();
        // hr starts as S_OK, so at least one load has been timed and loads.back() exists. In the
        // other case the last column divides memory by pattern bytes: 24 MB for 8 MB of patterns
        // prints as 3.0x.
        if (hr != S_OK)
            std::printf(" %8.3f   failed: 0x%08lX\n", loads.back(), hr);
        else
            std::printf(" %8.3f %10.1f %11.1fx\n", Median(loads), cbMemory / kMegabyte, cbMemory / dPattern);
    }
}

}  // namespace

int main() {
    CEngineLibrary engine;
    // The wrapper calls the engine through pointers looked up in this module, so nothing may be
    // called without it.
    if (!engine.Module()) {
        std::fprintf(stderr, "cannot load %s\n", EngineDllPath().c_str());
        return 1;
    }
    // The fixed seed gives the same data on every run of the same build. PrintLoads draws first,
    // so a change to its sizes also changes the bytes that PrintScanSpeeds scans.
    std::mt19937 rng(20240115);
    PrintLoads(engine, rng);
    std::printf("\n");
    return PrintScanSpeeds(engine, rng) ? 0 : 1;
}
