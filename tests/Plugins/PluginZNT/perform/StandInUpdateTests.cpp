// Update runs with the updater stand-in: newer bases installed, nothing to update, an update
// source that cannot be reached, and a whole update that the stand-in engine picks up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PerformTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/engine/UpdaterBinding.h"
#include "tests/support/HexText.h"

namespace {

// Text that the old bases do not know. NewerBases adds it as a signature, so a scan that finds it
// proves that the updated bases are in use.
const char kNewMarker[] = "ZNT-PERFORM-NEW-SIGNATURE";

// The updater's lines join a text, a blank and an optional state in brackets. A line without a
// state therefore ends in a blank, which the expected texts below keep.
std::string Label(const std::string& text) { return ExpectedBody("10.0.0.1", "alice", false, text); }

// An engine folder with the stand-ins and the test bases (version 1), and an update source
// named in the updater's settings file.
class StandInUpdateTest : public PerformTest {
protected:
    // The updater, the engine, the settings file and the old bases all go into scratch folders, so
    // a run can replace the bases without touching the originals.
    void SetUp() override {
        PerformTest::SetUp();
        const std::string standin = TestFolder("standin");
        engine = ScratchFolder("standin-engine");
        source = ScratchFolder("standin-updates");
        // Without its last separator the text matches the updater's "Source selected" line
        // exactly. File names must then be added with a separator of their own.
        source.pop_back();  // as the updater reports it
        for (const char* name : {"UpdSdk.dll", "znte8.dll"})
            ASSERT_TRUE(::CopyFileA((standin + name).c_str(), (engine + name).c_str(), FALSE)) << name;
        ASSERT_TRUE(WriteFile(engine + "UpdSdk.ini", "; the test's update source\r\nSource=" + source + "\r\n"));
        bases = engine + "Bases\\";
        ASSERT_TRUE(::CreateDirectoryA(bases.c_str(), nullptr));
        oldBases = ReadFile(standin + "test.znb");
        // An empty text would make the later "bases unchanged" comparisons pass for nothing, and
        // NewerBases reads its last character.
        ASSERT_FALSE(oldBases.empty());
        ASSERT_TRUE(WriteFile(bases + "test.znb", oldBases));
        theApp.m_config.m_strEngineFolder = engine;
        theApp.m_config.m_strBasesFolder = bases;
        // Under this mode a detection gives DSA_ERROR_REJECTED_ABORT, which the engine test
        // expects.
        theApp.m_config.m_actions[ACT_MODE] = VIRAL_DISCARD;
    }
    // Objects are released before the engine is unloaded, then the shared settings go back. The
    // last two checks prove that no engine reference and no loaded updater library is left behind.
    void TearDown() override {
        for (ZanthorDataScanningInterface* p : objects) p->Release();
        objects.clear();
        theApp.UnloadEngine();
        theApp.m_bBasesFolderKnown = 0;
        theApp.m_nBasesRecords = 0;
        theApp.m_config.m_actions[ACT_MODE] = VIRAL_QUARANTINE;
        PerformTest::TearDown();
        EXPECT_EQ(0, g_nEngineRefs);
        EXPECT_EQ(nullptr, ::GetModuleHandleA((engine + "UpdSdk.dll").c_str()));
    }
    // The test bases as version 2, with one signature more.
    std::string NewerBases() {
        std::string text = oldBases;
        // The last number in the header is the record count. It goes from 10 to 11, the values the
        // engine test later reads from m_nBasesRecords.
        size_t header = text.find("ZNTBASES 1 2024-01-15 10");
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_NE(std::string::npos, header);
        // The old header text is 24 characters long: 8 for the name, 1 for the version, 10 for the
        // date, 2 for the count and 3 blanks.
        text.replace(header, 24, "ZNTBASES 2 2024-06-01 11");
        // Without a line end here the added signature would run on from the last old record.
        if (text.back() != '\n') text += "\n";
        return text + "1 Test.Perform.New " + Hex(kNewMarker) + "\n";
    }
    // Passes the data through a fresh object and returns Verify's result. The object stays last in
    // the objects list, so the caller can read its detection name from there.
    DWORD ScanStream(const std::string& data) {
        ZanthorDataScanningInterface* p = NewInterface();
        EXPECT_EQ(DSA_OK, p->SetSource("http://host/update-check", "application/octet-stream", 0x0A000001, "alice"));
        EXPECT_EQ(DSA_OK, p->AppendData(reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size())));
        return p->Verify();
    }

    // engine and bases end in a separator, source does not.
    std::string engine, bases, source, oldBases;
};

TEST_F(StandInUpdateTest, NewerBasesAreInstalled) {
    ASSERT_TRUE(WriteFile(source + "\\test.znb", NewerBases()));
    ZanthorDataScanningInterface* p = NewInterface();
    sink.Clear();
    EXPECT_EQ(DSA_OK, p->Perform(6, nullptr, 0));
    // The whole journal is compared, so a missing, extra or reordered step fails the test.
    EXPECT_EQ((std::vector<std::string>{
                  Label("Starting update "),
                  Label("Source selected : " + source + " "),
                  Label("Selecting files [Busy]"),
                  Label("Downloading file : test.znb [Busy]"),
                  Label("File downloaded : test.znb "),
                  Label("Installing file : test.znb "),
                  Label("File updated : test.znb [Done]"),
                  Label("Update completed successfully [Done]"),
              }),
              BodiesAt(LOG_UPDATER));
    EXPECT_TRUE(BodiesAt(LOG_EVENT).empty());
    EXPECT_EQ(NewerBases(), ReadFile(bases + "test.znb"));
    // bases already ends in a separator, so this path has two in a row. Windows takes them as one.
    EXPECT_TRUE(FolderExists(bases + "\\Temp"));
    EXPECT_EQ(CLastError::kNoFailure, p->m_config.m_lastError.m_hr);
    EXPECT_EQ(nullptr, g_hUpdaterModule);
}

// A run that finds nothing newer counts as a success: DSA_OK, no event line, and the installed
// bases stay byte for byte the same.
TEST_F(StandInUpdateTest, SameBasesMeanNothingToUpdate) {
    ASSERT_TRUE(WriteFile(source + "\\test.znb", oldBases));
    ZanthorDataScanningInterface* p = NewInterface();
    sink.Clear();
    EXPECT_EQ(DSA_OK, p->Perform(6, nullptr, 0));
    EXPECT_EQ(DSA_OK, p->GetLastResult());
    std::vector<std::string> journal = BodiesAt(LOG_UPDATER);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(Label("Nothing to update [Done]"), journal.back());
    EXPECT_TRUE(BodiesAt(LOG_EVENT).empty());
    EXPECT_TRUE(sink.Contains("\tDebug:\tNothing to update"));
    EXPECT_EQ(oldBases, ReadFile(bases + "test.znb"));
}

TEST_F(StandInUpdateTest, UnreachableSourceFailsTheUpdate) {
    // RemoveDirectoryA removes just empty folders, which holds here because nothing was placed in
    // the source.
    ASSERT_TRUE(::RemoveDirectoryA(source.c_str()));
    ZanthorDataScanningInterface* p = NewInterface();
    sink.Clear();
    EXPECT_EQ(DSA_ERROR_FAILED, p->Perform(6, nullptr, 0));
    EXPECT_EQ(DSA_ERROR_FAILED, p->GetLastResult());
    // The journal prints the code as a signed decimal and the event line prints it in hex:
    // -2147024893 is 0x80070003, the HRESULT of Win32 error 3, path not found.
    EXPECT_EQ((std::vector<std::string>{
                  Label("Starting update "),
                  Label(" : " + source + " [Failed]"),
                  Label("Update returned error code : -2147024893 [Done]"),
              }),
              BodiesAt(LOG_UPDATER));
    EXPECT_EQ(std::vector<std::string>{Label("Unable to download antivirus database - update failed - (80070003)")},
              BodiesAt(LOG_EVENT));
    // The failure is recorded in the settings snapshot of the object that ran the update. The
    // application's own record stays free of it.
    EXPECT_EQ(HRESULT(0x80070003), p->m_config.m_lastError.m_hr);
    EXPECT_EQ("zqDownload", p->m_config.m_lastError.m_strOperation);
    EXPECT_EQ("(80070003)", p->m_config.m_lastError.m_strMessage);
    EXPECT_EQ(CLastError::kNoFailure, theApp.m_config.m_lastError.m_hr);
    EXPECT_EQ(oldBases, ReadFile(bases + "test.znb"));
}

TEST_F(StandInUpdateTest, UpdatedBasesReachTheRunningEngine) {
    theApp.m_bBasesFolderKnown = 1;
    ASSERT_TRUE(theApp.InitialiseZanthor());
    theApp.Refresh();
    // The starting count must be right, or the wait for 11 further down would prove nothing.
    ASSERT_EQ(10, theApp.m_nBasesRecords);
    // Bytes on both sides of the marker make the scan find it inside the stream and not just at
    // its start.
    const std::string data = std::string("leading bytes ") + kNewMarker + " trailing bytes";
    // The same data passes under the old bases, so the later rejection can come from the update
    // alone.
    EXPECT_EQ(DSA_RESULT_PASS, ScanStream(data));

    ASSERT_TRUE(WriteFile(source + "\\test.znb", NewerBases()));
    EXPECT_EQ(DSA_OK, NewInterface()->Perform(6, nullptr, 0));
    // The engine notices the new file within its two-second look and reports the swap
    // (callback 0x400), on which the plug-in refreshes the bases information.
    for (int waited = 0; theApp.m_nBasesRecords != 11 && waited < 15000; waited += 50) ::Sleep(50);
    // The wait above gives up after about 15 seconds in steps of 50 ms. This stops the test there,
    // before a scan with the old bases could give a confusing second failure.
    ASSERT_EQ(11, theApp.m_nBasesRecords);
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, ScanStream(data));
    EXPECT_EQ("Test.Perform.New", std::string(objects.back()->m_job.m_result.m_szName));
}

}  // namespace
