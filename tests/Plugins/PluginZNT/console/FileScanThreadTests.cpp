/*
 * Runs a CFileScanThread over scratch folders and checks two things: the sequence of records it
 * posts and the calls it makes to the engine. RunWorker drives the worker and fills a collector,
 * whose records are then compared with a sequence written by hand or built by ExpectedBlock from
 * the folder on disk. One fixture loads a probe engine that answers as told and logs its calls,
 * which FileScans reads back; the other loads an engine whose answers depend on what the files
 * hold. Worker fields and the probe's answer must be set before the worker runs. Tests that create
 * entries ordinary paths cannot reach delete them before the first assertion that could end the
 * test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/console/FileScanThread.h"
#include "GuiDriver.h"
#include "QuickScanTestSupport.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

// Cuts a pointer to 32 bits so that it can be compared with a logged call argument.
DWORD U(const void* p) { return DWORD(reinterpret_cast<UINT_PTR>(p)); }

// The part of a ScanRecord that fixes the order and content of the walk. The result kind and
// result name are left out, so a test that cares about them has to check them on the records
// themselves.
struct Step {
    int nType;
    int nItemKind;
    std::string strName;
    float fPercent;
};

std::vector<Step> Steps(const std::vector<ScanRecord>& records) {
    std::vector<Step> steps;
    for (const ScanRecord& r : records) steps.push_back({r.nType, r.nItemKind, r.strName, r.fPercent});
    return steps;
}

// A difference in size ends this helper before the loop, so both vectors can be indexed by i.
// ASSERT_EQ returns from the helper alone, and the calling test carries on afterwards.
void ExpectSteps(const std::vector<Step>& expected, const std::vector<ScanRecord>& records) {
    std::vector<Step> actual = Steps(records);
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(expected[i].nType, actual[i].nType);
        EXPECT_EQ(expected[i].nItemKind, actual[i].nItemKind);
        EXPECT_EQ(expected[i].strName, actual[i].strName);
        EXPECT_FLOAT_EQ(expected[i].fPercent, actual[i].fPercent);
    }
}

// The block a folder gives, depth first in the finder's order: what the walk must post.
void ExpectedBlock(const std::string& folder, bool bRecurse, std::vector<Step>& steps, std::vector<std::string>& files) {
    steps.push_back({SCAN_EVENT_FOLDER, 1, folder, 0});
    std::vector<std::string> entries = EntriesOf(folder);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string path = folder + "\\" + entries[i];
        // The percentage is the entry's place among all entries of its own folder, and sub-folders
        // count even when they are not entered. With a.txt, b.txt, c.txt and sub listed in that
        // order, the files get 25, 50 and 75, and sub takes the fourth place without posting a
        // percentage.
        float percent = float(i + 1) / float(entries.size()) * 100.0f;
        if (::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
            if (bRecurse) ExpectedBlock(path, bRecurse, steps, files);
        } else {
            // Both records of a file carry the same percentage: it tells the place in the listing,
            // not how far the scan of that file has come.
            steps.push_back({SCAN_EVENT_FILE, 2, path, percent});
            steps.push_back({SCAN_EVENT_RESULT, 2, path, percent});
            files.push_back(path);
        }
    }
    steps.push_back({SCAN_EVENT_FOLDER_DONE, 1, folder, 0});
}

class FileScanThreadTest : public QuickScanTest {
protected:
    // The base class is set up first because the engine and the probe are used right after it. A
    // failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
    // engine.
    void SetUp() override {
        QuickScanTest::SetUp();
        ASSERT_TRUE(InitialiseConsoleEngine("probe"));
        ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
        probe.SetScan(&clean);
    }
    // Copies the logged zntef05 calls, one for each file handed to the engine, and shrinks the
    // vector to the count the log returns. The buffer has room for 64 calls, so a test that uses
    // this should scan fewer files than that.
    std::vector<ProbeCall> FileScans() {
        std::vector<ProbeCall> calls(64);
        // GetProcAddress returns a generic function type, and the step through void (*)() avoids
        // the warning that a direct cast between unrelated function types can draw.
        auto log = reinterpret_cast<ProbeCallLogFn>(
            reinterpret_cast<void (*)()>(::GetProcAddress(probe.m_hModule, "ProbeCallLog")));
        calls.resize(size_t(log("zntef05", calls.data(), int(calls.size()))));
        return calls;
    }
    // Three files and a sub-folder with two files of its own.
    void MakeTree() {
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) scratch.Write(name, "data");
        scratch.MakeFolder("sub");
        scratch.Write("sub\\x.txt", "data");
        scratch.Write("sub\\y.txt", "data");
    }

    CScratchFolder scratch;
    CRecordCollector collector;
};

// The fourth engine argument depends on the cure flag alone: 4 with it and 1 without, whether or
// not the walk recurses. Recursion changes only the number of files, five with sub and three
// without.
TEST_F(FileScanThreadTest, WalksDepthFirstWithEachEntrysPercentageAndCallsTheEnginePerFile) {
    MakeTree();
    struct Case {
        int nMode;
        DWORD dwFourthArgument;
    } cases[] = {{0, 1}, {SCAN_MODE_RECURSE, 1}, {SCAN_MODE_RECURSE | SCAN_MODE_CURE, 4}, {SCAN_MODE_CURE, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.nMode));
        // All four cases share one probe, so its log has to start empty each time for the call
        // count to match this case's files. The clean answer is set again after the reset.
        probe.Reset();
        ProbeScan clean = CProbe::Completing(SCAN_CLEAN, "");
        probe.SetScan(&clean);
        collector.records.clear();
        CFileScanThread worker(scratch.Path().c_str());
        worker.m_nMode = c.nMode;
        worker.m_nScanMask = 0x4063;
        ASSERT_TRUE(RunWorker(worker, collector));

        std::vector<Step> expected = {{SCAN_EVENT_START, 1, scratch.Path(), 0}};
        std::vector<std::string> files;
        // A START record comes before the block and a FINISHED record with an empty name and 100
        // percent after it, so the whole run is compared and not just the files.
        ExpectedBlock(scratch.Path(), (c.nMode & SCAN_MODE_RECURSE) != 0, expected, files);
        expected.push_back({SCAN_EVENT_FINISHED, 0, "", 100});
        ExpectSteps(expected, collector.records);
        EXPECT_EQ(c.nMode & SCAN_MODE_RECURSE ? 5u : 3u, files.size());

        std::vector<ProbeCall> calls = FileScans();
        ASSERT_EQ(files.size(), calls.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(files[i], calls[i].szText);
            EXPECT_EQ(4u, calls[i].args[1]);
            EXPECT_EQ(0x4063u, calls[i].args[2]);
            EXPECT_EQ(c.dwFourthArgument, calls[i].args[3]);
            EXPECT_EQ(0xFFFFFFFFu, calls[i].args[4]);
            EXPECT_NE(0u, calls[i].args[5]);
            // The engine is given the address of the worker's own m_hRequest. The abort test
            // relies on this field: it waits for it to become non-zero before it cancels.
            EXPECT_EQ(U(const_cast<DWORD*>(&worker.m_hRequest)), calls[i].args[6]);
            EXPECT_NE(0u, calls[i].args[7]);
        }
    }
}

// Compares bit patterns, because EXPECT_FLOAT_EQ accepts values a few units in the last place
// apart and would let an exact 53 pass. 53 itself is 0x42540000, one step above the expected
// 0x4253FFFF, so arithmetic kept in a higher precision would show up here.
TEST_F(FileScanThreadTest, PercentagesAreSinglePrecisionAtEveryStep) {
    for (int i = 0; i < 100; ++i) scratch.Write("f" + std::to_string(i), "data");
    CFileScanThread worker(scratch.Path().c_str());
    ASSERT_TRUE(RunWorker(worker, collector));
    std::vector<float> percents;
    for (const ScanRecord& r : collector.records)
        if (r.nType == SCAN_EVENT_FILE) percents.push_back(r.fPercent);
    // Each index is one less than the file's place, so percents[52] belongs to the 53rd file. The
    // order in which the finder lists the names does not matter, since the percentage depends on
    // the place alone.
    ASSERT_EQ(100u, percents.size());
    auto bits = [](float f) {
        UINT32 u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    // 53 / 100 x 100 and 59 / 100 x 100 land just below their integers in 32-bit floats.
    EXPECT_EQ(0x4253FFFFu, bits(percents[52]));
    EXPECT_EQ(0x426BFFFFu, bits(percents[58]));
    // 25 / 100 is exactly 0.25 in binary, and 100 / 100 is 1, so these two come out whole.
    EXPECT_EQ(25.0f, percents[24]);
    EXPECT_EQ(100.0f, percents[99]);
}

// The kind in the START record shows how the target was taken: 2 for a file, 1 for a folder. A
// path that does not exist is taken as a folder, and its block is still closed with FOLDER_DONE
// after the error.
TEST_F(FileScanThreadTest, TargetsGivenAsFileMissingPathOrFolderEndingInBackslash) {
    std::string file = scratch.Write("one.txt", "data");
    std::string missing = scratch.File("none");
    std::string root = scratch.Path() + "\\";
    struct Case {
        std::string target;
        std::vector<Step> expected;
    } cases[] = {
        {file, {{SCAN_EVENT_START, 2, file, 0}, {SCAN_EVENT_FILE, 2, file, 100}, {SCAN_EVENT_RESULT, 2, file, 100},
                {SCAN_EVENT_FINISHED, 0, "", 100}}},
        // A folder that cannot be listed is an error, never a clean empty folder.
        {missing, {{SCAN_EVENT_START, 1, missing, 0}, {SCAN_EVENT_FOLDER, 1, missing, 0},
                   {SCAN_EVENT_ERROR, 1, missing, 0}, {SCAN_EVENT_FOLDER_DONE, 1, missing, 0},
                   {SCAN_EVENT_FINISHED, 0, "", 100}}},
        // The entries' paths get no second backslash.
        {root, {{SCAN_EVENT_START, 1, root, 0}, {SCAN_EVENT_FOLDER, 1, root, 0}, {SCAN_EVENT_FILE, 2, file, 100},
                {SCAN_EVENT_RESULT, 2, file, 100}, {SCAN_EVENT_FOLDER_DONE, 1, root, 0},
                {SCAN_EVENT_FINISHED, 0, "", 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        collector.records.clear();
        CFileScanThread worker(c.target.c_str());
        ASSERT_TRUE(RunWorker(worker, collector));
        ExpectSteps(c.expected, collector.records);
        for (const ScanRecord& r : collector.records)
            if (r.nType == SCAN_EVENT_ERROR) {
                // 80070003 is the HRESULT form of ERROR_PATH_NOT_FOUND. The step comparison leaves
                // the result name out, so the code is checked here.
                EXPECT_EQ("Error: 80070003", r.strResultName);
            }
    }
}

TEST_F(FileScanThreadTest, FailingEngineCallGivesErrorRecordWithItsCodeAndTheWalkGoesOn) {
    scratch.Write("a.txt", "data");
    scratch.Write("b.txt", "data");
    // Makes the engine call itself fail, unlike SetScan, where the call succeeds and the scan
    // completes with a result kind.
    probe.SetReturn("zntef05", HRESULT(0x8004025B));
    CFileScanThread worker(scratch.Path().c_str());
    ASSERT_TRUE(RunWorker(worker, collector));
    int errors = 0;
    for (const ScanRecord& r : collector.records) {
        // An error takes the place of the result: a file whose call failed gets FILE and then
        // ERROR, with no RESULT between or after them.
        EXPECT_NE(SCAN_EVENT_RESULT, r.nType);
        if (r.nType != SCAN_EVENT_ERROR) continue;
        ++errors;
        EXPECT_EQ(SCAN_UNEXPECTED_FAILURE, r.nResultKind);
        EXPECT_EQ("Error: 8004025b", r.strResultName);
    }
    // One error for each file shows that the first failure did not end the walk.
    EXPECT_EQ(2, errors);
    EXPECT_EQ(SCAN_EVENT_FINISHED, collector.records.back().nType);
}

TEST_F(FileScanThreadTest, AbortCancelsTheRequestInHandAndClosesEveryOpenFolder) {
    scratch.MakeFolder("sub");
    scratch.Write("sub\\x.txt", "data");
    scratch.Write("sub\\y.txt", "data");
    ProbeScan slow = CProbe::Completing(SCAN_CLEAN, "");
    // The delay must outlast the whole abort sequence. If the engine finished x.txt first, the
    // result would be clean and there would be no request left to cancel.
    slow.dwDelayMs = 15000;
    probe.SetScan(&slow);
    CFileScanThread worker(scratch.Path().c_str());
    const std::string sub = scratch.File("sub");
    bool aborted = false;
    ASSERT_TRUE(RunWorker(worker, collector, [&](const ScanRecord& r) {
        // The console's thread aborts while the engine works on the sub-folder's first file.
        if (!aborted && r.nType == SCAN_EVENT_FILE && r.strName.rfind(sub + "\\", 0) == 0) {
            aborted = true;
            // The FILE record is posted before the engine has taken the file, so the handle may
            // still be zero here. Aborting at that moment would test the case without a request,
            // which has its own test below.
            EXPECT_TRUE(gui::WaitUntil([&] { return worker.m_hRequest != 0; }));
            EXPECT_TRUE(worker.Abort());
        }
    }));
    // The checks that follow mean something only if the callback really reached the sub-folder's
    // first file.
    ASSERT_TRUE(aborted);
    ProbeCall cancel = probe.Last("zntef32");
    EXPECT_EQ(1, cancel.nCount);
    EXPECT_EQ(kProbeRequestHandle, cancel.args[0]);
    // After the aborted file: its result (cancelled), the sub-folder's end, the root's end, the end.
    const auto& r = collector.records;
    // Keeps n - 4 and r.end() - 3 inside the vector.
    ASSERT_GE(r.size(), 5u);
    size_t n = r.size();
    EXPECT_EQ(SCAN_EVENT_RESULT, r[n - 4].nType);
    EXPECT_EQ(SCAN_CANCELLED, r[n - 4].nResultKind);
    ExpectSteps({{SCAN_EVENT_FOLDER_DONE, 1, sub, 0}, {SCAN_EVENT_FOLDER_DONE, 1, scratch.Path(), 0},
                 {SCAN_EVENT_FINISHED, 0, "", 100}},
                std::vector<ScanRecord>(r.end() - 3, r.end()));
    int files = 0;
    // The comparison adds 1 for each FILE record. The total of one shows that the second file in
    // sub was not even announced after the abort.
    for (const ScanRecord& record : r) files += record.nType == SCAN_EVENT_FILE;
    EXPECT_EQ(1, files);
    EXPECT_EQ(1u, FileScans().size());
}

TEST_F(FileScanThreadTest, StopBeforeTheEngineHasTheFileEndsItAsCancelledWithoutACall) {
    std::string file = scratch.Write("one.txt", "data");
    CFileScanThread worker(file.c_str());
    // The abort comes before the worker is started, so the stop request has to survive the start.
    // The file is still announced and closed with a result, but the engine is not called.
    EXPECT_TRUE(worker.Abort());
    ASSERT_TRUE(RunWorker(worker, collector));
    ExpectSteps({{SCAN_EVENT_START, 2, file, 0}, {SCAN_EVENT_FILE, 2, file, 100}, {SCAN_EVENT_RESULT, 2, file, 100},
                 {SCAN_EVENT_FINISHED, 0, "", 100}},
                collector.records);
    EXPECT_EQ(SCAN_CANCELLED, collector.records[2].nResultKind);
    EXPECT_TRUE(FileScans().empty());
    EXPECT_EQ(0u, probe.Last("zntef32").args[0]);  // no request was in hand
}

TEST_F(FileScanThreadTest, PathsLongerThanTheSystemTakesAreErrorsAndNeverReachTheEngine) {
    // A folder whose path leaves room for its pattern but not for a long entry name.
    std::string relative;
    // Adds folders of ten letters until the path MakeFolder returns has at least 200 characters.
    // At 200, the pattern still fits within MAX_PATH (260, with the terminating null), while a
    // backslash and 60 letters give 261 and a backslash and 80 letters give 281, both too long.
    do relative += (relative.empty() ? "" : "\\") + std::string(10, 'd');
    while (scratch.MakeFolder(relative).size() < 200);
    const std::string deep = scratch.File(relative);
    const std::string longFile = deep + "\\" + std::string(80, 'f');
    const std::string longFolder = deep + "\\" + std::string(60, 'g');
    auto extended = [](const std::string& path) { return L"\\\\?\\" + std::wstring(path.begin(), path.end()); };
    HANDLE h = ::CreateFileW(extended(longFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    ::CloseHandle(h);
    ASSERT_TRUE(::CreateDirectoryW(extended(longFolder).c_str(), nullptr));
    scratch.Write("short.txt", "data");

    CFileScanThread worker(scratch.Path().c_str());
    // The outcome is kept and asserted after the long entries are removed, because a failed ASSERT
    // returns at once and would leave them on the disk.
    bool finished = RunWorker(worker, collector);
    ::RemoveDirectoryW(extended(longFolder).c_str());
    ::DeleteFileW(extended(longFile).c_str());
    ASSERT_TRUE(finished);
    // The long paths travel whole, never cut.
    std::vector<std::string> errors;
    for (const ScanRecord& r : collector.records) {
        if (r.nType != SCAN_EVENT_ERROR) continue;
        errors.push_back(r.strName);
        // 800700ce is the HRESULT form of ERROR_FILENAME_EXCED_RANGE, 206. The long file and the
        // long folder give the same code.
        EXPECT_EQ("Error: 800700ce", r.strResultName);
    }
    EXPECT_EQ(2u, errors.size());
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), longFile));
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), longFolder));
    std::vector<ProbeCall> calls = FileScans();
    // The short file is still scanned, so the overlong entries do not stop the walk.
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(scratch.File("short.txt"), calls[0].szText);
}

TEST_F(FileScanThreadTest, LinkedFoldersAreNotEntered) {
    // linktree/sub/up points back at linktree, linktree/out at a folder outside the tree.
    std::string tree = TestExecutableFolder() + "linktree";
    // No mode is set, and the file inside sub is still expected, so this test depends on the
    // worker recursing by default.
    CFileScanThread worker(tree.c_str());
    ASSERT_TRUE(RunWorker(worker, collector));
    std::vector<std::string> names;
    for (const ScanRecord& r : collector.records)
        if (r.nType == SCAN_EVENT_FOLDER || r.nType == SCAN_EVENT_FILE) names.push_back(r.strName);
    // The exact list rules out both links at once: entering up would bring tree back under a
    // longer path, and entering out would add names from outside the tree.
    EXPECT_EQ((std::vector<std::string>{tree, tree + "\\sub", tree + "\\sub\\inside.txt"}), names);
}

TEST_F(FileScanThreadTest, WorkerWhoseWindowIsGoneEndsAndFreesItsRecords) {
    scratch.Write("a.txt", "data");
    // The window is created and destroyed at once to get a handle that was valid and no longer
    // names a window, so the worker's records have nowhere to go.
    HWND hWnd = ::CreateWindowExA(0, "Message", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ::DestroyWindow(hWnd);
    CFileScanThread worker(scratch.Path().c_str());
    // The worker lives on the stack and its thread handle is used after the thread ends, so it
    // must not delete itself.
    worker.m_bAutoDelete = FALSE;
    ASSERT_TRUE(worker.Start(WM_SCAN_PROGRESS, hWnd));
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(worker.m_hThread, 10000));
    // Starts at 1 so that a failed GetExitCodeThread is not mistaken for the expected exit code 0.
    DWORD code = 1;
    ::GetExitCodeThread(worker.m_hThread, &code);
    EXPECT_EQ(0u, code);
    // The file still reaches the engine although nobody can receive its records.
    EXPECT_EQ(1u, FileScans().size());
}

// The stand-in engine with the test bases: what each file's record carries.
class FileScanThreadEngineTest : public QuickScanTest {
protected:
    void SetUp() override {
        QuickScanTest::SetUp();
        // With this engine the results come from the files' contents, such as the text Marker
        // returns, and not from an answer set beforehand.
        ASSERT_TRUE(InitialiseConsoleEngine("bin"));
    }
    CScratchFolder scratch;
    CRecordCollector collector;
};

TEST_F(FileScanThreadEngineTest, ResultRecordsCarryTheEnginesKindAndThreatName) {
    for (int kind : {1, 2, 3, 5, 10}) scratch.Write("kind" + std::to_string(kind) + ".bin", "x " + Marker(kind) + " y");
    std::string clean = scratch.Write("clean.txt", "nothing here");
    std::string held = scratch.Write("held.txt", "data");
    // A share mode of 0 keeps every other open out while the handle is held, so the engine cannot
    // read this file. That must arrive as a result of the access-denied kind, not as an ERROR
    // record. The handle has to stay open until the worker has ended.
    HANDLE hHeld = ::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    CFileScanThread worker(scratch.Path().c_str());
    ASSERT_TRUE(RunWorker(worker, collector));
    ::CloseHandle(hHeld);
    std::vector<std::pair<std::string, std::pair<int, std::string>>> results;
    for (const ScanRecord& r : collector.records)
        if (r.nType == SCAN_EVENT_RESULT) results.push_back({r.strName, {r.nResultKind, r.strResultName}});
    // Five marked files, the clean one and the held one.
    ASSERT_EQ(7u, results.size());
    for (const auto& [path, result] : results) {
        SCOPED_TRACE(path);
        if (path == clean) {
            EXPECT_EQ(SCAN_CLEAN, result.first);
        } else if (path == held) {
            EXPECT_EQ(SCAN_ACCESS_DENIED, result.first);
        } else {
            // Reads the kind back from the file name: for kind10.bin, stoi starts at "10.bin" and
            // stops at the dot. The last "kind" is searched for because the folder's path could
            // contain the same letters.
            int kind = std::stoi(path.substr(path.rfind("kind") + 4));
            EXPECT_EQ(kind, result.first);
            EXPECT_EQ(ThreatName(kind), result.second);
        }
    }
}

TEST_F(FileScanThreadTest, FileThatVanishesDuringTheWalkGivesAnErrorRecord) {
    scratch.Write("a.txt", "data");
    scratch.Write("b.txt", "data");
    // Which file comes second is decided by the finder's order, so the names are taken from a
    // listing and not assumed.
    std::vector<std::string> entries = EntriesOf(scratch.Path());
    ASSERT_EQ(2u, entries.size());
    const std::string second = scratch.File(entries[1]);
    // The engine answers a file it cannot open as access denied.
    ProbeScan denied = CProbe::Completing(SCAN_ACCESS_DENIED, "");
    // Holds the first file in the engine long enough for the callback to delete the second before
    // the walk gets there.
    denied.dwDelayMs = 300;
    probe.SetScan(&denied);
    CFileScanThread worker(scratch.Path().c_str());
    ASSERT_TRUE(RunWorker(worker, collector, [&](const ScanRecord& r) {
        if (r.nType == SCAN_EVENT_FILE && r.strName == scratch.File(entries[0])) ::DeleteFileA(second.c_str());
    }));
    std::vector<ScanRecord> ends;
    for (const ScanRecord& r : collector.records)
        if (r.nType == SCAN_EVENT_RESULT || r.nType == SCAN_EVENT_ERROR) ends.push_back(r);
    ASSERT_EQ(2u, ends.size());
    EXPECT_EQ(SCAN_EVENT_RESULT, ends[0].nType);
    // The first file still exists, so the engine's access-denied answer stays a result. The second
    // ends as an error with 80070002, the HRESULT form of ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(SCAN_ACCESS_DENIED, ends[0].nResultKind);
    EXPECT_EQ(SCAN_EVENT_ERROR, ends[1].nType);
    EXPECT_EQ(second, ends[1].strName);
    EXPECT_EQ("Error: 80070002", ends[1].strResultName);
}

// Names that the system reads otherwise than the finder lists them, each holding the test
// file: a device, a trailing dot or blank, a best-fit look-alike, a character the code page
// lacks. Each is found infected or is an error; the clean look-alikes beside them are
// scanned once each and are the only clean files.
TEST_F(FileScanThreadEngineTest, EveryNameTheFinderGivesIsScannedAsThatFileOrIsAnError) {
    const wchar_t* infectedNames[] = {L"NUL", L"nul.com", L"Nul.tar.gz", L"nul ", L"aux", L"AUX.txt", L"com1.txt",
                                      L"evil.com.", L"evil2.com ", L"bestfit\u0101.com", L"\u4e2d\u6587.com",
                                      L"zero\u200bwidth.com", L"right\u202eleft.com", L"only\u0101.com"};
    const wchar_t* cleanNames[] = {L"evil.com", L"evil2.com", L"bestfita.com"};
    const std::wstring folder = L"\\\\?\\" + std::wstring(scratch.Path().begin(), scratch.Path().end()) + L"\\";
    auto write = [&](const wchar_t* name, const std::string& data) {
        HANDLE h = ::CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        // CREATE_NEW fails if a name falls together with one already written, so each name is
        // known to be a file of its own. The ASSERT leaves just this lambda, not the test.
        ASSERT_NE(INVALID_HANDLE_VALUE, h) << ::GetLastError();
        DWORD written = 0;
        ::WriteFile(h, data.data(), DWORD(data.size()), &written, nullptr);
        ::CloseHandle(h);
    };
    for (const wchar_t* name : infectedNames) write(name, "x " + Marker(1) + " y");
    for (const wchar_t* name : cleanNames) write(name, "nothing here");

    CFileScanThread worker(scratch.Path().c_str());
    bool finished = RunWorker(worker, collector);
    // The files are deleted through the same prefix, since a plain path would not reach them, and
    // before any assertion can end the test.
    for (const wchar_t* name : infectedNames) ::DeleteFileW((folder + name).c_str());
    for (const wchar_t* name : cleanNames) ::DeleteFileW((folder + name).c_str());
    ASSERT_TRUE(finished);
    std::vector<std::string> clean;
    int infected = 0, errors = 0;
    for (const ScanRecord& r : collector.records) {
        if (r.nType == SCAN_EVENT_ERROR) ++errors;
        if (r.nType != SCAN_EVENT_RESULT) continue;
        if (r.nResultKind == SCAN_CLEAN) clean.push_back(r.strName);
        if (r.nResultKind == SCAN_INFECTED) ++infected;
        SCOPED_TRACE(r.strName);
        EXPECT_TRUE(r.nResultKind == SCAN_CLEAN || r.nResultKind == SCAN_INFECTED) << r.nResultKind;
    }
    std::sort(clean.begin(), clean.end());
    // Comparing the whole sorted list also catches duplicates, so a clean file scanned in place of
    // an infected one fails here. evil.com sorts before evil2.com because the dot precedes the
    // digit.
    EXPECT_EQ((std::vector<std::string>{scratch.File("bestfita.com"), scratch.File("evil.com"), scratch.File("evil2.com")}),
              clean);
    // Each of the fourteen names must be accounted for once, as infected or as an error. Together
    // with the bound of ten below, this leaves room for at most four errors.
    EXPECT_EQ(int(std::size(infectedNames)), infected + errors);
    // Only a name that has no exact ANSI form at all may end as an error.
    EXPECT_GE(infected, 10);
}

// A file that carries a reparse point (a link, a cloud placeholder, a deduplicated file) is
// scanned like any other; a folder that carries one is not entered.
TEST_F(FileScanThreadTest, FilesWithAReparsePointAreScannedAndLinkedFoldersNotEntered) {
    class CReparseWorker : public CFileScanThread {
    public:
        using CFileScanThread::CFileScanThread;

    protected:
        // Simulates the links by changing what the worker sees of an entry, so the test needs no
        // real reparse points on the disk. The flag is added to the real attributes, which keeps
        // the directory bit, and linkdir is still seen as a folder.
        DWORD EntryAttributes(const WIN32_FIND_DATAW& found) const override {
            bool linked = std::wcscmp(found.cFileName, L"linked.txt") == 0 || std::wcscmp(found.cFileName, L"linkdir") == 0;
            return found.dwFileAttributes | (linked ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
        }
    };
    std::string linked = scratch.Write("linked.txt", "data");
    scratch.MakeFolder("linkdir");
    scratch.Write("linkdir\\inside.txt", "data");
    std::string plain = scratch.Write("plain.txt", "data");
    CReparseWorker worker(scratch.Path().c_str());
    ASSERT_TRUE(RunWorker(worker, collector));
    std::vector<std::string> results;
    for (const ScanRecord& r : collector.records) {
        if (r.nType == SCAN_EVENT_RESULT) results.push_back(r.strName);
        if (r.strName == linked && r.nType == SCAN_EVENT_RESULT) {
            // linked.txt is an ordinary file on the disk, so the flag in its record comes from the
            // override and shows that the simulated attribute was in use.
            EXPECT_TRUE(r.facts.dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        }
    }
    std::sort(results.begin(), results.end());
    // inside.txt is absent because linkdir was not entered, while linked.txt is scanned in spite
    // of its flag.
    EXPECT_EQ((std::vector<std::string>{linked, plain}), results);
}

}  // namespace
