// Each archive limit, with small limits, on the engine's own scanner.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/ArchiveScanner.h"
#include "sdk/engine/BasesFile.h"
#include "tests/platform/engine/ArchiveBuilder.h"
#include "tests/platform/engine/EngineLibrary.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

CBases TestBases() {
    std::vector<CBasesFile> files;
    files.push_back(*ParseBasesFile(ReadTextFile(TestBasesPath())));
    return CBases(std::move(files));
}

LONG KindOf(const std::string& data, const CArchiveLimits& limits) {
    static const CBases bases = TestBases();
    std::atomic<bool> bCancel{false};
    CMemorySource source(reinterpret_cast<const BYTE*>(data.data()), data.size());
    return ScanObjectWith(bases, limits, source, true, bCancel).nKind;
}

std::string Random(size_t cb, unsigned uSeed) {
    std::mt19937 rng(uSeed);
    std::string data(cb, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    return data;
}

std::vector<CZipMember> Members(int nCount, const std::string& data) {
    std::vector<CZipMember> members;
    for (int i = 0; i < nCount; ++i) members.push_back({"m" + std::to_string(i), data});
    return members;
}

struct Case {
    const char* pszCase;
    std::string data;
    LONG nKind;
};

void ExpectKinds(const CArchiveLimits& limits, const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(KindOf(c.data, limits), c.nKind) << c.pszCase;
}

}  // namespace

TEST(ArchiveLimits, Entries) {
    CArchiveLimits limits;
    limits.nMaxEntries = 4;
    ExpectKinds(limits, {
        {"at the limit", Zip(Members(4, "text")), kKindClean},
        {"past it", Zip(Members(5, "text")), kKindNotScanned},
        {"counted over every level", Zip({{"a", "text"}, {"b", "text"}, {"in.zip", Zip(Members(2, "text"))}}),
         kKindNotScanned},
        {"a gzip counts one", Zip({{"a", "t"}, {"b", "t"}, {"c.gz", Gzip("text")}}), kKindClean},
        {"a detection before the limit decides", Zip({{"a", Marker(1)}, {"b", "t"}, {"c", "t"}, {"d", "t"}, {"e", "t"}}),
         kKindInfected},
    });
}

TEST(ArchiveLimits, UnpackedBytes) {
    CArchiveLimits limits;
    limits.cbMaxUnpacked = 100000;
    std::string half = Random(50000, 1);
    ExpectKinds(limits, {
        {"at the limit", Zip({{"a", half}, {"b", Random(50000, 2)}}), kKindClean},
        {"past it", Zip({{"a", half}, {"b", Random(50001, 2)}}), kKindNotScanned},
        {"stored members count too", Zip({{"a", half, false}, {"b", Random(50001, 2), false}}), kKindNotScanned},
        {"gzip", Gzip(Random(100001, 3)), kKindNotScanned},
        // The inner archive's bytes are unpacked once, its member's once more.
        {"nested levels add up", Zip1("in.zip", Zip1("a", Random(60000, 4))), kKindNotScanned},
    });
}

TEST(ArchiveLimits, Ratio) {
    CArchiveLimits limits;
    limits.nMaxRatio = 20;
    limits.cbRatioFloor = 100000;
    std::string zeros(300000, '\0');
    ExpectKinds(limits, {
        {"zeros past the floor", Zip1("z", zeros), kKindNotScanned},
        {"zeros under the floor", Zip1("z", zeros.substr(0, 100000)), kKindClean},
        {"gzip", Gzip(zeros), kKindNotScanned},
        {"ordinary data", Zip1("r", Random(300000, 5)), kKindClean},
        {"text that packs well but not too well", Zip1("t", std::string(Random(30000, 6)) + std::string(200000, 'x')),
         kKindClean},
    });
}

TEST(ArchiveLimits, Depth) {
    CArchiveLimits limits;
    limits.nMaxDepth = 2;
    std::string marker = Marker(1);
    ExpectKinds(limits, {
        {"two levels", Zip1("1.zip", Zip1("a", marker)), kKindInfected},
        {"three levels", Zip1("1.zip", Zip1("2.zip", Zip1("a", marker))), kKindNotScanned},
        {"gzip levels count", Gzip(Zip1("2.gz", Gzip(marker))), kKindNotScanned},
        {"two levels, the third not an archive", Gzip(Gzip("PK\x01\x02 not an archive")), kKindClean},
    });
}
