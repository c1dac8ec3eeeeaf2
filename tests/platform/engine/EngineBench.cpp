// Prints the engine's synchronous memory scan speed over random data for 1, 100 and 10000
// random signatures: the automaton makes the speed independent of the signature count.
#include <windows.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/platform/engine/CallbackProbe.h"
#include "tests/platform/engine/EngineLibrary.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

constexpr size_t kDataBytes = 64 * 1024 * 1024;
constexpr int kRuns = 3;

std::string RandomBytes(std::mt19937& rng, size_t cb) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(cb, '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    return s;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// The best of kRuns scans of the data, in MB/s; 0 when a scan fails or finds something.
double MeasureMegabytesPerSecond(CEngineLibrary& engine, const std::string& data) {
    double dBest = 0;
    for (int i = 0; i < kRuns; ++i) {
        EngineResultRecord result{};
        CProbe probe;
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        HRESULT hr = engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probe, nullptr, &result);
        QueryPerformanceCounter(&end);
        if (hr != S_OK || result.nKind != kKindClean) return 0;
        double dRate = double(data.size()) / (1024.0 * 1024.0) / Seconds(start, end);
        if (dRate > dBest) dBest = dRate;
    }
    return dBest;
}

}  // namespace

int main() {
    CEngineLibrary engine;
    if (!engine.Module()) {
        std::fprintf(stderr, "cannot load %s\n", EngineDllPath().c_str());
        return 1;
    }
    std::mt19937 rng(20240115);
    const std::string data = RandomBytes(rng, kDataBytes);
    std::printf("memory scan of %u MB of random data, best of %d runs\n", unsigned(kDataBytes >> 20), kRuns);
    std::printf("%12s %12s\n", "signatures", "MB/s");
    for (int nSignatures : {1, 100, 10000}) {
        std::vector<CTestSignature> signatures;
        for (int i = 0; i < nSignatures; ++i)
            signatures.push_back({1, "Bench." + std::to_string(i), RandomBytes(rng, 12 + i % 5)});
        CScratchFolder folder;
        folder.Write("bench.znb", BasesText(1, "2024-01-15", signatures));
        if (engine.Initialise(folder.Path()) != S_OK) {
            std::fprintf(stderr, "the engine refused the bases of %d signatures\n", nSignatures);
            return 1;
        }
        std::printf("%12d %12.1f\n", nSignatures, MeasureMegabytesPerSecond(engine, data));
        engine.Deinitialise();
    }
    return 0;
}
