/*
 * Checks which signature files the engine accepts, which it turns down, and what its scans find
 * afterwards. The tests write files into scratch folders, initialise the engine with such a
 * folder, then judge the result by the record from BasesInfo and by the kind that KindOf gets from
 * a synchronous scan. Refused bases still leave an engine that scans and can be deinitialised,
 * while refused arguments leave it stopped.
 */
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace {

// The kind that a synchronous memory scan of data gives.
LONG KindOf(CEngineLibrary& engine, const std::string& data, std::string* pName = nullptr) {
    EngineResultRecord result{};
    CProbe probe;
    // Minus one stands for a scan that did not return S_OK and cannot be taken for a kind, as the
    // kinds run from 0 to 10. In that case pName is left as it was.
    if (engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probe, nullptr, &result) != S_OK) return -1;
    if (pName) *pName = result.szName;
    return result.nKind;
}

// A well-formed record for the files whose fault lies in the header, the count or the size: if
// such a file were loaded in part, a scan for this pattern would show it.
const char kValidLine[] = "1 Test.Valid 5a4e542d56414c4944\n";  // "ZNT-VALID"

struct CMalformed {
    const char* pszCase;
    std::string text;
};

// The cases sit close to the limits where there are any: 4294967296 is one more than a DWORD
// holds, 2023 had no 29 February, and 2050 hex digits make 1025 bytes, one above the longest
// pattern that AcceptsTheLimitsAndLooseLayout loads. The binary case passes its length, 24 + 16 +
// 1 = 41, because a plain C string would end before the zero byte. The huge one is well-formed
// text that its last comment takes past 16 MB.
std::vector<CMalformed> MalformedFiles() {
    std::string longName(256, 'n');
    std::string longPattern(2 * 1025, 'a');
    return {
        {"empty file", ""},
        {"comments only", "# nothing\n"},
        {"wrong magic", std::string("ZNTBASE 1 2024-01-15 1\n") + kValidLine},
        {"header field missing", std::string("ZNTBASES 1 2024-01-15\n") + kValidLine},
        {"header field extra", std::string("ZNTBASES 1 2024-01-15 1 x\n") + kValidLine},
        {"version zero", std::string("ZNTBASES 0 2024-01-15 1\n") + kValidLine},
        {"version overflows", std::string("ZNTBASES 4294967296 2024-01-15 1\n") + kValidLine},
        {"no such date", std::string("ZNTBASES 1 2023-02-29 1\n") + kValidLine},
        {"date form", std::string("ZNTBASES 1 15.01.2024 1\n") + kValidLine},
        {"count zero", "ZNTBASES 1 2024-01-15 0\n"},
        {"count above lines", std::string("ZNTBASES 1 2024-01-15 2\n") + kValidLine},
        {"count below lines", std::string("ZNTBASES 1 2024-01-15 1\n") + kValidLine + kValidLine},
        {"bad hex digit", "ZNTBASES 1 2024-01-15 1\n1 Test.Bad 5a4g\n"},
        {"odd hex length", "ZNTBASES 1 2024-01-15 1\n1 Test.Bad 5a4\n"},
        {"pattern missing", "ZNTBASES 1 2024-01-15 1\n1 Test.Bad\n"},
        {"pattern too long", "ZNTBASES 1 2024-01-15 1\n1 Test.Bad " + longPattern + "\n"},
        {"kind above 10", "ZNTBASES 1 2024-01-15 1\n11 Test.Bad 5a4e\n"},
        {"kind negative", "ZNTBASES 1 2024-01-15 1\n-1 Test.Bad 5a4e\n"},
        {"kind not a number", "ZNTBASES 1 2024-01-15 1\nx Test.Bad 5a4e\n"},
        {"name of 256 characters", "ZNTBASES 1 2024-01-15 1\n1 " + longName + " 5a4e\n"},
        {"extra field", "ZNTBASES 1 2024-01-15 1\n1 Test.Bad 5a4e 5a4e\n"},
        {"binary data", std::string("ZNTBASES 1 2024-01-15 1\n1 Test.Bad 5a4e\n\0", 41)},
        {"huge file", std::string("ZNTBASES 1 2024-01-15 1\n") + kValidLine + "#" + std::string(16 * 1024 * 1024, 'x')},
    };
}

}  // namespace

TEST_F(EngineTest, InitialisesWithValidBasesAndReportsThem) {
    InitialiseWithTestBases();
    EngineBasesRecord info;
    // Filled with a nonzero pattern so that a field the engine leaves unwritten fails the checks
    // below.
    std::memset(&info, 0xCC, sizeof(info));
    ASSERT_EQ(m_engine.BasesInfo(&info), S_OK);
    EXPECT_EQ(info.nRecords, 10u);
    EXPECT_EQ(info.nYear, 2024u);
    EXPECT_EQ(info.nMonth, 1u);
    EXPECT_EQ(info.nDay, 15u);
    EXPECT_EQ(info.nVersion, 1u);
    EXPECT_EQ(KindOf(m_engine, "..." + Marker(4) + "..."), 4);
}

TEST_F(EngineTest, RefusesNullOrEmptyArguments) {
    std::string folder = m_scratch.MakeFolder("Bases");
    typedef HRESULT(WINAPI * InitialiseFn)(DWORD, const char*, DWORD, DWORD, DWORD, DWORD, EngineCallback, DWORD, DWORD);
    // Called directly, because the wrapper's Initialise has the callback built in and takes a
    // std::string, so it can pass neither as null. The cast goes by way of void* to avoid compiler
    // warnings about unrelated function types.
    auto initialise = reinterpret_cast<InitialiseFn>(reinterpret_cast<void*>(m_engine.Entry("zntef53")));
    EXPECT_EQ(initialise(0, nullptr, 5, 1, 10, 0xFFFFFFFF, &RecordingCallback, 0, 1), E_INVALIDARG);
    EXPECT_EQ(initialise(0, "", 5, 1, 10, 0xFFFFFFFF, &RecordingCallback, 0, 1), E_INVALIDARG);
    EXPECT_EQ(initialise(0, folder.c_str(), 5, 1, 10, 0xFFFFFFFF, nullptr, 0, 1), E_INVALIDARG);
    EXPECT_EQ(KindOf(m_engine, Marker(1)), -1) << "the engine must not run after a refused initialisation";
}

TEST_F(EngineTest, WithoutValidBasesRunsAndFindsEverythingClean) {
    for (const std::string& folder : {m_scratch.MakeFolder("Empty"), m_scratch.File("Missing")}) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(m_engine.Initialise(folder), ZNT_E_NO_VALID_BASES);
        EXPECT_EQ(KindOf(m_engine, Marker(1)), kKindClean);
        EngineBasesRecord info{};
        EXPECT_LT(m_engine.BasesInfo(&info), 0);
        EXPECT_EQ(info.nRecords, 0u);
        // S_OK here shows that the engine counted as initialised in spite of the error that
        // Initialise returned.
        EXPECT_EQ(m_engine.Deinitialise(), S_OK);
    }
}

TEST_F(EngineTest, RejectsEveryMalformedFileWhole) {
    for (const CMalformed& malformed : MalformedFiles()) {
        SCOPED_TRACE(malformed.pszCase);
        // A new folder for each case keeps the file of the case before out of this load.
        CScratchFolder folder;
        folder.Write("bad.znb", malformed.text);
        ASSERT_EQ(m_engine.Initialise(folder.Path()), ZNT_E_NO_VALID_BASES);
        EXPECT_EQ(KindOf(m_engine, "ZNT-VALID"), kKindClean);
        EXPECT_EQ(m_engine.Deinitialise(), S_OK);
    }
}

TEST_F(EngineTest, AcceptsTheLimitsAndLooseLayout) {
    std::string name255(255, 'n');
    std::string pattern1024(1024, 'p');
    // Three records under a header that announces 3, so comments and blank lines do not count. The
    // text also mixes a tab, runs of spaces, CRLF line ends, uppercase hex digits, the lowest kind
    // and a leap day.
    m_scratch.Write("edge.znb", "# comment first\r\n\r\n  ZNTBASES\t7 2024-02-29   3\r\n"
                                "2 " + name255 + " " + Hex("ZNT-NAME") + "\r\n"
                                "   # a comment between records\r\n"
                                "5 Test.Long " + Hex(pattern1024) + "\r\n"
                                "0 Test.Upper 5A4E542D5550504552\r\n");
    // If this file were read, the info below would give 4 records and version 9.
    m_scratch.Write("ignored.txt", BasesText(9, "2024-03-01", {{1, "Test.Ignored", "ZNT-IGNORED"}}));
    ASSERT_EQ(m_engine.Initialise(m_scratch.Path()), S_OK);
    EngineBasesRecord info{};
    ASSERT_EQ(m_engine.BasesInfo(&info), S_OK);
    EXPECT_EQ(info.nRecords, 3u);
    EXPECT_EQ(info.nVersion, 7u);
    std::string name;
    EXPECT_EQ(KindOf(m_engine, "ZNT-NAME", &name), 2);
    EXPECT_EQ(name, name255);
    EXPECT_EQ(KindOf(m_engine, "x" + pattern1024 + "x"), 5);
    EXPECT_EQ(KindOf(m_engine, "ZNT-IGNORED"), kKindClean) << "only .znb files are bases";
}

TEST_F(EngineTest, LoadsEveryValidFileAndSkipsTheMalformed) {
    m_scratch.Write("a.znb", BasesText(3, "2024-05-02", {{2, "Test.A", "ZNT-A-1"}, {3, "Test.B", "ZNT-A-2"}}));
    m_scratch.Write("b.znb", BasesText(4, "2024-06-03", {{9, "Test.C", "ZNT-B-1"}}));
    // The header announces 2 records and one follows, so the file is refused whole. As the newest
    // of the three it would otherwise set version 5 and the July date.
    m_scratch.Write("c.znb", "ZNTBASES 5 2024-07-04 2\n1 Test.Bad 5a4e542d432d31\n");
    ASSERT_EQ(m_engine.Initialise(m_scratch.Path()), S_OK);
    EngineBasesRecord info{};
    ASSERT_EQ(m_engine.BasesInfo(&info), S_OK);
    EXPECT_EQ(info.nRecords, 3u);
    EXPECT_EQ(info.nVersion, 4u) << "the newest valid file dates the bases";
    EXPECT_EQ(info.nYear, 2024u);
    EXPECT_EQ(info.nMonth, 6u);
    EXPECT_EQ(info.nDay, 3u);
    EXPECT_EQ(KindOf(m_engine, "ZNT-A-2"), 3);
    EXPECT_EQ(KindOf(m_engine, "ZNT-B-1"), 9);
    EXPECT_EQ(KindOf(m_engine, "ZNT-C-1"), kKindClean);
}

TEST_F(EngineTest, StagedDefaultBasesDetectTheStandardTestFile) {
    // The standard anti-virus test file, kept encoded so that no tool flags this source.
    const char kHex[] =
        "58354f2150254041505b345c505a58353428505e2937434329377d2445494341522d5354414e444152442d414e5449"
        "56495255532d544553542d46494c452124482b482a";
    std::string data;
    // Two hex digits make one byte. The loop looks at every second character for the closing zero,
    // so the number of digits must stay even.
    for (size_t i = 0; kHex[i]; i += 2) data += static_cast<char>(std::stoi(std::string(kHex + i, 2), nullptr, 16));
    std::string path = m_scratch.Write("eicar.com", data + "\r\n");
    ASSERT_EQ(m_engine.Initialise(DefaultBasesFolder()), S_OK) << DefaultBasesFolder();
    EngineResultRecord result{};
    CProbe probe;
    ASSERT_EQ(m_engine.ScanFile(path, &probe, nullptr, &result), S_OK);
    EXPECT_EQ(result.nKind, kKindInfected);
    EXPECT_STREQ(result.szName, "EICAR-Test-File");
}

TEST_F(EngineTest, InitialisesAgainAfterDeinitialisation) {
    InitialiseWithTestBases();
    ASSERT_EQ(m_engine.Deinitialise(), S_OK);
    EXPECT_EQ(KindOf(m_engine, Marker(2)), -1);
    // m_strBases still names the folder that InitialiseWithTestBases filled, so the second start
    // loads the same bases.
    ASSERT_EQ(m_engine.Initialise(m_strBases), S_OK);
    EXPECT_EQ(KindOf(m_engine, Marker(2)), 2);
}
