/*
 * Checks that the engine notices changed bases on its own, without another call to Initialise.
 * Each test changes the bases folder, waits for the callback that belongs to no request, and only
 * then asks for the new info and scans with it. The wait matters, as the reload runs in the
 * background.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace {

// Long enough for the folder's change notice or, failing that, two of the engine's polls.
constexpr DWORD kReloadWait = 15000;

LONG KindOf(CEngineLibrary& engine, const std::string& data) {
    EngineResultRecord result{};
    CProbe probe;
    return engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probe, nullptr, &result) == S_OK
               ? result.nKind
               : -1;
}

void ExpectBasesChangedNotice(const CCallbackCall& call) {
    EXPECT_EQ(call.dwType, CALLBACK_BASES_CHANGED);
    EXPECT_EQ(call.dwCode, 0u);
    EXPECT_EQ(call.strObject, "<null>");
    EXPECT_EQ(call.strText, "<null>");
}

}  // namespace

TEST_F(EngineTest, ReloadsNewerBasesInstalledByRenameWithoutDisturbingScansInFlight) {
    InitialiseWithTestBases();
    // A scan of the pipe cannot end until the test closes it, which keeps one scan open across the
    // reload.
    CPipeSource pipe;
    CProbe inFlight;
    DWORD hRequest = 0;
    ASSERT_EQ(m_engine.ScanFile(pipe.Path(), &inFlight, &hRequest, nullptr), S_OK);
    // The scan must have begun before the bases change, or it could start with the new ones.
    ASSERT_TRUE(pipe.WaitOpened());

    // Written under a name that does not end in .znb, so that it is not taken for bases; the
    // rename then puts the finished file in place in one step.
    std::string staged = m_scratch.Write("Bases\\test.znb.new",
                                         BasesText(2, "2024-02-20", {{3, "Test.Reload", "ZNT-TEST-RELOAD"}}));
    ASSERT_TRUE(MoveFileExA(staged.c_str(), (m_strBases + "\\test.znb").c_str(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(WaitContextFreeCalls(1, kReloadWait));
    ExpectBasesChangedNotice(ContextFreeCalls()[0]);

    EngineBasesRecord info{};
    ASSERT_EQ(m_engine.BasesInfo(&info), S_OK);
    EXPECT_EQ(info.nVersion, 2u);
    EXPECT_EQ(info.nRecords, 1u);
    EXPECT_EQ(info.nMonth, 2u);
    EXPECT_EQ(info.nDay, 20u);
    EXPECT_EQ(KindOf(m_engine, "ZNT-TEST-RELOAD"), 3);
    // The new file replaces the old bases rather than adding to them, so a marker from the old
    // ones is clean now.
    EXPECT_EQ(KindOf(m_engine, Marker(1)), kKindClean);

    // The scan that began before the reload finishes with the bases it began with.
    pipe.Write(Marker(1));
    pipe.Close();
    ASSERT_TRUE(inFlight.WaitComplete());
    // Code 1 is the kind the old bases give to this marker, although a new scan has just found it
    // clean.
    EXPECT_EQ(inFlight.Calls().back().dwCode, 1u);
}

TEST_F(EngineTest, PicksUpBasesInAFolderThatAppearsLater) {
    // Only the path; the folder itself is made after the engine has started.
    std::string folder = m_scratch.File("Later");
    ASSERT_EQ(m_engine.Initialise(folder), ZNT_E_NO_VALID_BASES);
    m_scratch.MakeFolder("Later");
    m_scratch.Write("Later\\test.znb", ReadTextFile(TestBasesPath()));
    ASSERT_TRUE(WaitContextFreeCalls(1, kReloadWait));
    ExpectBasesChangedNotice(ContextFreeCalls()[0]);
    EngineBasesRecord info{};
    EXPECT_EQ(m_engine.BasesInfo(&info), S_OK);
    EXPECT_EQ(info.nRecords, 10u);
    EXPECT_EQ(KindOf(m_engine, Marker(9)), 9);
}
