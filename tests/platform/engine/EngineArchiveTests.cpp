#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "tests/platform/engine/ArchiveBuilder.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

constexpr DWORD kWithoutArchives = CEngineLibrary::kPluginScanFlags & ~DWORD(0x02);
const char kThreat[] = "EICAR-Test-File";

enum class Target { Memory, File };

struct CFound {
    LONG nKind;
    std::string strName;
};

}  // namespace

class EngineArchiveTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_strBases = m_scratch.MakeFolder("Bases");
        m_scratch.Write("Bases\\main.znb", ReadTextFile(DefaultBasesFolder() + "\\main.znb"));
        m_scratch.Write("Bases\\test.znb", ReadTextFile(TestBasesPath()));
        ASSERT_EQ(m_engine.Initialise(m_strBases), S_OK);
        m_testFile = StandardTestFile(DefaultBasesFolder() + "\\main.znb");
        ASSERT_EQ(m_testFile.size(), 68u);
    }

    CFound Scan(const std::string& data, Target target = Target::Memory, DWORD dwFlags = CEngineLibrary::kPluginScanFlags) {
        EngineResultRecord result{};
        result.nKind = -1;
        CProbe probe;
        HRESULT hr = target == Target::File
                         ? m_engine.ScanFile(m_scratch.Write("object.bin", data), &probe, nullptr, &result, dwFlags)
                         : m_engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probe, nullptr, &result,
                                               dwFlags);
        EXPECT_EQ(hr, S_OK);
        return {result.nKind, result.szName};
    }

    std::string m_testFile;
};

TEST_F(EngineArchiveTest, TheStandardTestSetIsDetectedInEveryForm) {
    const std::string& f = m_testFile;
    std::string clean = "An ordinary text.\r\n";
    // Members whose sizes stand elsewhere, before the one that holds the test file: a walk that
    // lost its way in them would never reach it.
    CZipMember described{"readme.txt", clean};
    described.wFlags = 0x0008;
    CZipMember zip64{"readme.txt", clean};
    zip64.bZip64 = true;
    struct Case {
        const char* pszCase;
        std::string data;
        LONG nKind;
        std::string strName;
    } cases[] = {
        {"plain", f, 1, kThreat},
        {"trailing blanks and CR LF", f + "    \r\n", 1, kThreat},
        {"stored ZIP", Zip1("eicar.com", f, false), 1, kThreat},
        {"deflated ZIP", Zip1("eicar.com", f), 1, kThreat},
        {"ZIP inside a ZIP", Zip1("eicar_com.zip", Zip1("eicar.com", f)), 1, kThreat},
        {"gzip", Gzip(f), 1, kThreat},
        {"ZIP inside gzip", Gzip(Zip1("eicar.com", f)), 1, kThreat},
        {"second member, after a clean one", Zip({{"readme.txt", clean}, {"eicar.com", f}}), 1, kThreat},
        {"sizes in a data descriptor", Zip({described, {"eicar.com", f}}), 1, kThreat},
        {"ZIP64 sizes", Zip({zip64, {"eicar.com", f}}), 1, kThreat},
        {"another kind, named as the bases name it", Zip1("x.bin", "head " + Marker(3) + " tail"), 3, ThreatName(3)},
        {"the first detection inside decides", Zip({{"a", Marker(9)}, {"b", f}}), 9, ThreatName(9)},
        {"clean archive", Zip({{"readme.txt", clean}, {"inner.zip", Zip1("r.txt", clean)}}), 0, ""},
        {"clean gzip", Gzip(std::string(100000, 'x')), 0, ""},
    };
    for (const Case& c : cases) {
        for (Target target : {Target::Memory, Target::File}) {
            SCOPED_TRACE(testing::Message() << c.pszCase << (target == Target::File ? " file" : " memory"));
            CFound found = Scan(c.data, target);
            EXPECT_EQ(found.nKind, c.nKind);
            EXPECT_EQ(found.strName, c.strName);
        }
    }
}

namespace {

// A ZIP whose stored member "cover.bin" holds a whole deflated member's local record, which
// only the central directory lists as a member of its own.
std::string HiddenMember(const std::string& strName, const std::string& data) {
    const std::string inner = Zip1(strName, data);
    const size_t cbInnerLocal = kLocalHeaderBytes + strName.size() + Deflate(data).size();
    const std::string cover = Zip1("cover.bin", inner.substr(0, cbInnerLocal), false);
    const size_t cbCoverLocal = kLocalHeaderBytes + 9 + cbInnerLocal;
    const size_t cbCoverEntry = cover.size() - 22 - cbCoverLocal;
    std::string innerEntry = inner.substr(cbInnerLocal, inner.size() - 22 - cbInnerLocal);
    PutLe32(innerEntry, 42, static_cast<uint32_t>(kLocalHeaderBytes + 9));  // inside cover.bin's data
    std::string zip = cover.substr(0, cbCoverLocal + cbCoverEntry) + innerEntry;
    std::string end = cover.substr(cover.size() - 22);
    PutLe32(end, 8, 0x00020002);  // two entries
    PutLe32(end, 12, static_cast<uint32_t>(cbCoverEntry + innerEntry.size()));
    return zip + end;
}

}  // namespace

// Where common unzip tools find an archive: by its end record, whatever lies before it, with
// every member that its directory lists.
TEST_F(EngineArchiveTest, TheTestFileIsFoundWhereUnzipToolsFindIt) {
    const std::string eicarZip = Zip1("eicar.com", m_testFile);
    const std::string clean = "An ordinary text.\r\n";
    const struct {
        const char* pszCase;
        std::string data;
    } cases[] = {
        {"a 1-byte prefix", "M" + eicarZip},
        {"a 64-byte prefix, as a self-extracting archive has", std::string(64, 'Z') + eicarZip},
        {"the spanning marker first", "PK\x07\x08" + eicarZip},
        {"a clean ZIP followed by eicar_com.zip", Zip1("readme.txt", clean) + eicarZip},
        {"a member only the central directory lists, inside a stored member", HiddenMember("eicar.com", m_testFile)},
        {"nested: a prefixed ZIP inside a ZIP", Zip1("sfx.exe", std::string(64, 'Z') + eicarZip)},
    };
    for (const auto& c : cases) {
        for (Target target : {Target::Memory, Target::File}) {
            SCOPED_TRACE(testing::Message() << c.pszCase << (target == Target::File ? " file" : " memory"));
            CFound found = Scan(c.data, target);
            EXPECT_EQ(found.nKind, kKindInfected);
            EXPECT_EQ(found.strName, kThreat);
        }
    }
    // A clean archive behind a prefix is clean, not damage.
    for (Target target : {Target::Memory, Target::File})
        EXPECT_EQ(Scan(std::string(64, 'Z') + Zip1("readme.txt", clean), target).nKind, kKindClean);
}

TEST_F(EngineArchiveTest, WithoutTheArchivesFlagTheBytesAreMatchedAsTheyStand) {
    for (Target target : {Target::Memory, Target::File}) {
        EXPECT_EQ(Scan(Zip1("eicar.com", m_testFile), target, kWithoutArchives).nKind, kKindClean);
        EXPECT_EQ(Scan(Gzip(m_testFile), target, kWithoutArchives).nKind, kKindClean);
        EXPECT_EQ(Scan(Zip1("eicar.com", m_testFile, false), target, kWithoutArchives).nKind, kKindInfected);
        // Nor is a damaged archive a finding then.
        std::string truncated = Zip1("readme.txt", "text");
        truncated.resize(truncated.size() - 5);
        EXPECT_EQ(Scan(truncated, target, kWithoutArchives).nKind, kKindClean);
    }
}

TEST_F(EngineArchiveTest, AKnownCleanSignatureClearsOnlyTheMemberItIsIn) {
    m_scratch.Write("Bases\\clean.znb", BasesText(1, "2024-01-15", {{0, "Known.Clean", "ZNT-KNOWN-CLEAN"}}));
    ASSERT_EQ(m_engine.Initialise(m_strBases), S_OK);
    const std::string cleared = "ZNT-KNOWN-CLEAN " + m_testFile;
    const std::string clearedAndTestFile = Zip({{"a", cleared, false}, {"b", m_testFile, true}});
    const struct {
        const char* pszCase;
        std::string data;
        LONG nKind;
    } cases[] = {
        {"the data itself", cleared, kKindClean},
        {"a stored member", Zip1("a", cleared, false), kKindClean},
        // Stored members' bytes are the archive's bytes too: they must not clear the archive.
        {"a stored member beside the test file", clearedAndTestFile, kKindInfected},
        {"the same behind a prefix", std::string(64, 'Z') + clearedAndTestFile, kKindInfected},
        {"the same behind the spanning marker", "PK\x07\x08" + clearedAndTestFile, kKindInfected},
        // The prefix is the archive's own bytes, and an archive is never cleared as a whole.
        {"the prefix of a ZIP holding the test file", "ZNT-KNOWN-CLEAN " + Zip1("eicar.com", m_testFile),
         kKindInfected},
        {"the same inside a stored member", Zip1("sfx.exe", "ZNT-KNOWN-CLEAN " + Zip1("eicar.com", m_testFile), false),
         kKindInfected},
    };
    for (const auto& c : cases) {
        for (Target target : {Target::Memory, Target::File}) {
            SCOPED_TRACE(testing::Message() << c.pszCase << (target == Target::File ? " file" : " memory"));
            EXPECT_EQ(Scan(c.data, target).nKind, c.nKind);
        }
    }
}

TEST_F(EngineArchiveTest, ABombIsNotScannedAndNeverClean) {
    std::string bomb = ZipBomb(5);  // 1 PB
    ASSERT_LT(bomb.size(), 200u << 10);
    std::string gzipBomb = GzipBomb();
    for (const std::string* pData : {&bomb, &gzipBomb}) {
        for (Target target : {Target::Memory, Target::File}) {
            CFound found = Scan(*pData, target);
            EXPECT_EQ(found.nKind, kKindNotScanned);
            EXPECT_EQ(found.strName, "");
        }
    }
    // What lies before the bomb is still found.
    EXPECT_EQ(Scan(Zip({{"eicar.com", m_testFile}, {"bomb.zip", bomb, false}})).nKind, kKindInfected);
}

TEST_F(EngineArchiveTest, ArchivesAreOpenedEightLevelsDeep) {
    std::string nested = m_testFile;
    for (int nLevel = 1; nLevel <= 9; ++nLevel) {
        nested = Zip1("level.zip", nested, nLevel % 2 == 1);
        SCOPED_TRACE(nLevel);
        // Odd levels deflate, so the test file is never visible as it stands.
        EXPECT_EQ(Scan(nested).nKind, nLevel <= 8 ? kKindInfected : kKindNotScanned);
    }
}

TEST_F(EngineArchiveTest, DamagedArchivesAreCorruptedAndEncryptedOnesPasswordProtected) {
    std::string text = "An ordinary text, long enough to be deflated into something else.\r\n";
    std::string zip = Zip1("readme.txt", text);
    auto withLe32 = [](std::string data, size_t offset, uint32_t value) {
        PutLe32(data, offset, value);
        return data;
    };
    auto cut = [](std::string data, size_t cb) { return data.substr(0, data.size() - cb); };
    uint32_t cbPacked = static_cast<uint32_t>(Deflate(text).size());
    CZipMember encrypted{"secret.txt", text};
    encrypted.wFlags = 0x0001;
    CZipMember bzip2{"other.txt", text, false};
    bzip2.wMethod = 12;
    CZipMember storedDescribed{"s.txt", text, false};
    storedDescribed.wFlags = 0x0008;
    std::string gzip = Gzip(text);
    // The members of a two-member archive, followed by the directory of the first alone.
    size_t cbMember = kLocalHeaderBytes + 1 + cbPacked;
    std::string unlisted = Zip({{"a", text}, {"b", text}}).substr(0, 2 * cbMember) + Zip({{"a", text}}).substr(cbMember);
    struct Case {
        const char* pszCase;
        std::string data;
        LONG nKind;
    } cases[] = {
        {"truncated central directory", cut(zip, 10), kKindCorrupted},
        {"no central directory", cut(zip, 22 + 46 + 10), kKindCorrupted},
        {"truncated member", zip.substr(0, kLocalHeaderBytes + 14), kKindCorrupted},
        {"truncated header", zip.substr(0, 12), kKindCorrupted},
        {"bad CRC", withLe32(zip, kLocalCrc, Crc32(text) ^ 1), kKindCorrupted},
        {"packed size too large", withLe32(zip, kLocalPackedSize, cbPacked + 7), kKindCorrupted},
        {"packed size too small", withLe32(zip, kLocalPackedSize, cbPacked - 3), kKindCorrupted},
        {"packed size huge", withLe32(zip, kLocalPackedSize, 0xFFFFFFF0), kKindCorrupted},
        {"unpacked size lies", withLe32(zip, kLocalSize, 5), kKindCorrupted},
        {"invalid deflate data", withLe32(zip, kLocalHeaderBytes + 10, 0xFFFFFFFF), kKindCorrupted},
        {"end record counts another member", withLe32(zip, zip.size() - 22 + 8, 0x00020002), kKindCorrupted},
        {"a member the central directory does not list", unlisted, kKindCorrupted},
        {"truncated gzip", cut(gzip, 6), kKindCorrupted},
        {"gzip with a bad CRC", withLe32(gzip, gzip.size() - 8, 0), kKindCorrupted},
        {"encrypted member", Zip({encrypted}), kKindPasswordProtected},
        {"encrypted after a damaged one", Zip({{"a", text}, encrypted}).replace(kLocalCrc, 1, "\x01"), kKindCorrupted},
        {"method not unpacked", Zip({bzip2}), kKindNotScanned},
        {"stored, its size in a descriptor only", Zip({storedDescribed}), kKindNotScanned},
        {"name climbing out of its folder", Zip1("../../windows/x.txt", text), kKindClean},
    };
    for (const Case& c : cases) {
        for (Target target : {Target::Memory, Target::File}) {
            SCOPED_TRACE(testing::Message() << c.pszCase << (target == Target::File ? " file" : " memory"));
            EXPECT_EQ(Scan(c.data, target).nKind, c.nKind);
        }
    }
    // A detection is reported whatever else is wrong with the archive.
    for (const std::string& data : {Zip({encrypted, {"eicar.com", m_testFile}}), cut(Zip1("e", m_testFile), 10),
                                    Zip({{"../../e", m_testFile}, bzip2})})
        EXPECT_EQ(Scan(data).nKind, kKindInfected);
}

// Flipped, cut and spliced archives of every supported form: each scan ends with a result
// kind, and none faults or hangs.
TEST_F(EngineArchiveTest, MutatedArchivesAreReadWithoutAFault) {
    std::string text(3000, 'a');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
    CZipMember described{"d.txt", text};
    described.wFlags = 0x0008;
    std::vector<std::string> seeds = {
        Zip({{"a.txt", text}, {"eicar.com", m_testFile}, described}),
        Zip1("outer.zip", Zip({{"inner.gz", Gzip(text + m_testFile)}, {"s", text, false}})),
        Gzip(Zip1("x", text)),
    };
    std::mt19937 rng(12);
    for (int n = 0; n < 3000; ++n) {
        std::string data = seeds[n % seeds.size()];
        int nEdits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < nEdits && !data.empty(); ++e) {
            size_t at = rng() % data.size();
            switch (rng() % 4) {
                case 0: data[at] = static_cast<char>(rng()); break;
                case 1: data[at] = static_cast<char>(data[at] ^ (1 << (rng() % 8))); break;
                case 2: data.resize(at); break;
                default: data.insert(at, std::string(1 + rng() % 8, static_cast<char>(rng()))); break;
            }
        }
        CFound found = Scan(data, n % 10 == 0 ? Target::File : Target::Memory);
        ASSERT_TRUE(found.nKind == kKindClean || found.nKind == kKindInfected || found.nKind == kKindNotScanned ||
                    found.nKind == kKindCorrupted || found.nKind == kKindPasswordProtected)
            << "mutation " << n << " gave kind " << found.nKind;
    }
}
