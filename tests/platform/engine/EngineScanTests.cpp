/*
 * Runs scans through the engine in three calling modes, over memory and over files, and checks the
 * callback calls and the result record that come back. Scan makes one call and returns all it saw
 * as a CScanRun, which many of the tests then compare. Tests that bring their own bases use
 * EngineTest directly and call Initialise themselves, because the SetUp of EngineScanTest has
 * already initialised the engine with the test bases.
 */
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "tests/platform/engine/EngineFixture.h"

namespace {

// The mode is told to the engine by which pointer is null: Synchronous passes no request pointer,
// Asynchronous passes no result record, and Cancellable passes both.
enum class Mode { Synchronous, Asynchronous, Cancellable };
enum class Target { Memory, File };

struct CScanRun {
    HRESULT hr = E_FAIL;
    DWORD hRequest = 0;
    EngineResultRecord result{};
    std::vector<CCallbackCall> calls;
};

}  // namespace

class EngineScanTest : public EngineTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first, since InitialiseWithTestBases works on the engine it
        // prepares.
        EngineTest::SetUp();
        InitialiseWithTestBases();
    }

    // One scan of data in the mode, waited for when it completes on the engine's threads.
    CScanRun Scan(const std::string& data, Target target, Mode mode) {
        CScanRun run;
        // Starts as kKindFailure so that a record the engine left untouched does not pass for a
        // scan result.
        run.result.nKind = kKindFailure;
        CProbe probe(&run.result);
        DWORD* phRequest = mode == Mode::Synchronous ? nullptr : &run.hRequest;
        EngineResultRecord* pResult = mode == Mode::Asynchronous ? nullptr : &run.result;
        // Every file scan writes its data to the same object.bin, so tests can rebuild the
        // expected object name from m_scratch.
        if (target == Target::File)
            run.hr = m_engine.ScanFile(m_scratch.Write("object.bin", data), &probe, phRequest, pResult);
        else
            run.hr = m_engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probe, phRequest, pResult);
        // The wait comes before Calls() is read, and while probe, a local whose address the engine
        // holds, is still in scope.
        if (run.hr == S_OK && mode == Mode::Asynchronous) {
            EXPECT_TRUE(probe.WaitComplete());
        } else {
            // No wait here on purpose: an accepted call must already have completed exactly once
            // when it returns. A refused call, in whatever mode, must not have completed at all.
            EXPECT_EQ(probe.Completions(), run.hr == S_OK ? 1 : 0) << "a call on the caller's thread completes in it";
        }
        run.calls = probe.Calls();
        return run;
    }
};

TEST_F(EngineScanTest, EveryKindOfTheTestBasesInEveryModeAndTarget) {
    for (Target target : {Target::Memory, Target::File}) {
        for (Mode mode : {Mode::Synchronous, Mode::Asynchronous, Mode::Cancellable}) {
            for (int nKind = 1; nKind <= 10; ++nKind) {
                SCOPED_TRACE(testing::Message() << "target " << int(target) << " mode " << int(mode) << " kind " << nKind);
                // Text on both sides keeps the match away from the first and the last byte of the
                // data.
                CScanRun run = Scan("head " + Marker(nKind) + " tail", target, mode);
                ASSERT_EQ(run.hr, S_OK);
                // hRequest starts at 0 and Synchronous passes no pointer to it, so it stays 0
                // there; the other two modes must receive a nonzero request.
                EXPECT_EQ(run.hRequest != 0, mode != Mode::Synchronous);
                // Stops the test on any other count, because the checks below index calls[0] and
                // calls[1].
                ASSERT_EQ(run.calls.size(), 2u);
                EXPECT_EQ(run.calls[0].dwType, CALLBACK_THREAT_NAME_ALT);
                EXPECT_EQ(run.calls[0].strText, ThreatName(nKind));
                EXPECT_EQ(run.calls[1].dwType, CALLBACK_COMPLETE);
                EXPECT_EQ(run.calls[1].dwCode, static_cast<DWORD>(nKind));
                // A scan of memory has no path, so its completion call must carry an empty object
                // name.
                std::string object = target == Target::File ? m_scratch.File("object.bin") : "";
                EXPECT_EQ(run.calls[1].strObject, object);
                // Asynchronous handed over no record, so run.result still holds its starting value
                // and says nothing about the scan.
                if (mode != Mode::Asynchronous) {
                    EXPECT_EQ(run.calls[1].nKindSeen, nKind) << "the record is filled before the completion call";
                    EXPECT_EQ(run.result.nKind, nKind);
                    EXPECT_EQ(run.result.szName, ThreatName(nKind));
                    EXPECT_EQ(run.result.nExtra, 0);
                }
            }
        }
    }
}

TEST_F(EngineScanTest, CleanDataGivesOnlyTheCompletionCall) {
    for (Target target : {Target::Memory, Target::File}) {
        for (Mode mode : {Mode::Synchronous, Mode::Asynchronous, Mode::Cancellable}) {
            // Three edge cases: no bytes at all, the marker of kind 10 without its last digit, and
            // data more than three times 65536 bytes long.
            for (const std::string& data : {std::string(), std::string("ZNT-TEST-KIND-1"), std::string(200000, 'z')}) {
                SCOPED_TRACE(testing::Message() << "target " << int(target) << " mode " << int(mode) << " size " << data.size());
                CScanRun run = Scan(data, target, mode);
                ASSERT_EQ(run.hr, S_OK);
                ASSERT_EQ(run.calls.size(), 1u);
                EXPECT_EQ(run.calls[0].dwType, CALLBACK_COMPLETE);
                EXPECT_EQ(run.calls[0].dwCode, static_cast<DWORD>(kKindClean));
                if (mode != Mode::Asynchronous) {
                    EXPECT_EQ(run.result.nKind, kKindClean);
                    EXPECT_STREQ(run.result.szName, "");
                }
            }
        }
    }
}

TEST_F(EngineScanTest, TheFirstSignatureInTheDataDecides) {
    // Position decides and not the kind or its order in the bases: 5 stands before 2 here, and in
    // the next scan 2 stands before 5.
    CScanRun run = Scan(Marker(5) + Marker(2), Target::Memory, Mode::Synchronous);
    EXPECT_EQ(run.result.nKind, 5);
    // The 15 leading bytes are also the first 15 of Marker(2). The matcher is then one byte short
    // of a match when a Z arrives, and it must start over at that Z without losing it.
    run = Scan("ZNT-TEST-KIND-0" + Marker(2) + Marker(5), Target::File, Mode::Synchronous);
    EXPECT_EQ(run.result.nKind, 2) << "a partial marker must not hide the next one";
}

// Random patterns over a three-letter alphabet overlap and share prefixes and suffixes, which
// is where failure links go wrong; a naive search gives the expected first match.
TEST_F(EngineTest, MatchesLikeANaiveSearch) {
    // A fixed seed gives the same patterns and data on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    auto randomText = [&rng](size_t nMin, size_t nMax) {
        std::string text(std::uniform_int_distribution<size_t>(nMin, nMax)(rng), 'a');
        for (char& c : text) c = static_cast<char>('a' + rng() % 3);
        return text;
    };
    for (int nBases = 0; nBases < 20; ++nBases) {
        std::vector<CTestSignature> signatures;
        // Kinds run from 1 to 10 and start again, so i = 10 gets kind 1. The names stay unique,
        // which lets the comparison tell apart two signatures with the same random pattern,
        // something likely at length 1 with three letters.
        for (int i = 0; i < 12; ++i) signatures.push_back({1 + i % 10, "P." + std::to_string(i), randomText(1, 6)});
        // A new folder for each round keeps the bases of the previous round out of this one.
        CScratchFolder folder;
        folder.Write("random.znb", BasesText(1, "2024-01-15", signatures));
        ASSERT_EQ(m_engine.Initialise(folder.Path()), S_OK);
        for (int nData = 0; nData < 50; ++nData) {
            std::string data = randomText(0, 40);
            std::string expected;  // the pattern ending first, of those the one listed first
            // Tries each end position in turn, and the patterns in listed order at each. With
            // "abc" listed before "b", the data "abc" gives "b", which ends at 2 while "abc" ends
            // at 3. Had "c" been listed after "abc", both would end at 3 and "abc" would win.
            // Empty data skips the loop and expects no name.
            for (size_t end = 1; end <= data.size() && expected.empty(); ++end)
                for (const CTestSignature& sig : signatures)
                    if (sig.strPattern.size() <= end && data.compare(end - sig.strPattern.size(), sig.strPattern.size(), sig.strPattern) == 0) {
                        expected = sig.strName;
                        break;
                    }
            EngineResultRecord result{};
            CProbe probe;
            ASSERT_EQ(m_engine.ScanMemory(data.data(), static_cast<DWORD>(data.size()), &probe, nullptr, &result), S_OK);
            // Compares names, not kinds, as several signatures share a kind. Without a match both
            // sides must be empty.
            EXPECT_EQ(result.szName, expected) << "data " << data;
        }
        // Pairs with the Initialise of this round, so the next round can load its own bases.
        ASSERT_EQ(m_engine.Deinitialise(), S_OK);
    }
}

TEST_F(EngineScanTest, FindsSignaturesAcrossPieceBorders) {
    // Each offset is a piece border for every power-of-two piece size up to itself.
    const std::string marker = Marker(3);
    for (size_t border : {size_t(4096), size_t(65536), size_t(1) << 20}) {
        for (size_t split : {size_t(1), size_t(8), marker.size() - 1}) {
            SCOPED_TRACE(testing::Message() << "border " << border << " split " << split);
            // Puts the first split bytes of the marker before the border and the rest after it.
            // For border 4096 and split 8 the marker starts at 4088, with 8 of its 16 bytes on
            // each side; the last split leaves a single byte behind the border.
            std::string data(border - split, 'a');
            data += marker + std::string(4096, 'b');
            for (Target target : {Target::File, Target::Memory}) {
                CScanRun run = Scan(data, target, Mode::Synchronous);
                EXPECT_EQ(run.result.nKind, 3);
            }
        }
    }
}

// With thousands of signatures the matcher takes another path through its filter; a file's
// 64 KB pieces must still join for it.
TEST_F(EngineTest, FindsSignaturesAcrossPieceBordersAmongMany) {
    std::mt19937 rng(11);
    std::vector<CTestSignature> signatures;
    for (int i = 0; i < 3000; ++i) {
        // Lengths go from 8 to 16 bytes. The bytes may take any value, zero and line breaks
        // included, because BasesText writes patterns as hex.
        std::string pattern(8 + i % 9, '\0');
        for (char& c : pattern) c = static_cast<char>(rng());
        // All the generated signatures have kind 1, so the kind 3 expected below can only come
        // from the test bases.
        signatures.push_back({1, "Many." + std::to_string(i), pattern});
    }
    // Both bases files go into one folder, and a single Initialise has to load them together.
    std::string strBases = m_scratch.MakeFolder("Bases");
    m_scratch.Write("Bases\\many.znb", BasesText(1, "2024-01-15", signatures));
    m_scratch.Write("Bases\\test.znb", ReadTextFile(TestBasesPath()));
    ASSERT_EQ(m_engine.Initialise(strBases), S_OK);
    const std::string marker = Marker(3);
    for (size_t border : {size_t(65536), size_t(131072)}) {
        for (size_t split : {size_t(1), size_t(2), size_t(3), size_t(4), marker.size() - 1}) {
            SCOPED_TRACE(testing::Message() << "border " << border << " split " << split);
            std::string data = std::string(border - split, 'a') + marker + std::string(100, 'b');
            EngineResultRecord result{};
            CProbe probe;
            ASSERT_EQ(m_engine.ScanFile(m_scratch.Write("object.bin", data), &probe, nullptr, &result), S_OK);
            EXPECT_EQ(result.nKind, 3);
        }
    }
}

TEST_F(EngineScanTest, AFileThatCannotBeOpenedIsAccessDenied) {
    std::string locked = m_scratch.Write("locked.bin", Marker(1));
    // Share mode 0 makes any other attempt to open the file fail while hLock is held, so the
    // handle must stay open until the last scan is done.
    HANDLE hLock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hLock, INVALID_HANDLE_VALUE);
    for (const std::string& path : {m_scratch.File("missing.bin"), m_scratch.MakeFolder("folder"), locked}) {
        for (Mode mode : {Mode::Synchronous, Mode::Asynchronous}) {
            SCOPED_TRACE(testing::Message() << path << " mode " << int(mode));
            EngineResultRecord result{};
            DWORD hRequest = 0;
            CProbe probe;
            // The call itself still returns S_OK. That the file cannot be opened is reported
            // through the callback, as an error call followed by a completion call.
            ASSERT_EQ(m_engine.ScanFile(path, &probe, mode == Mode::Asynchronous ? &hRequest : nullptr,
                                        mode == Mode::Asynchronous ? nullptr : &result),
                      S_OK);
            ASSERT_TRUE(probe.WaitComplete());
            std::vector<CCallbackCall> calls = probe.Calls();
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].dwType, CALLBACK_ERROR);
            EXPECT_NE(calls[0].dwCode, 0u);
            EXPECT_EQ(calls[0].strObject, path);
            EXPECT_EQ(calls[1].dwType, CALLBACK_COMPLETE);
            EXPECT_EQ(calls[1].dwCode, static_cast<DWORD>(kKindAccessDenied));
            // Only this mode passed the record; in the other one it was never given to the engine.
            if (mode == Mode::Synchronous) {
                EXPECT_EQ(result.nKind, kKindAccessDenied);
            }
        }
    }
    CloseHandle(hLock);
}

TEST_F(EngineScanTest, CompletesOnTheCallersThreadUnlessAsynchronous) {
    for (Mode mode : {Mode::Synchronous, Mode::Asynchronous, Mode::Cancellable}) {
        CScanRun run = Scan(Marker(1), Target::Memory, mode);
        ASSERT_EQ(run.calls.size(), 2u);
        // Compares two truths: the completion call came on this thread exactly when the mode is
        // not Asynchronous. It is calls[1], as the threat name comes first.
        EXPECT_EQ(run.calls[1].dwThread == GetCurrentThreadId(), mode != Mode::Asynchronous) << int(mode);
    }
}

TEST_F(EngineScanTest, RefusesBadArguments) {
    EngineResultRecord result{};
    CProbe probe;
    EXPECT_EQ(m_engine.ScanMemory(nullptr, 10, &probe, nullptr, &result), E_INVALIDARG);
    // Calls the entry by its exported name in order to pass a null path. The typedef has to match
    // that entry's parameters and calling convention, since the cast turns off any check by the
    // compiler.
    typedef HRESULT(WINAPI * ScanFileFn)(const char*, DWORD, DWORD, DWORD, DWORD, void*, DWORD*, EngineResultRecord*);
    auto scanFile = reinterpret_cast<ScanFileFn>(reinterpret_cast<void*>(m_engine.Entry("zntef05")));
    EXPECT_EQ(scanFile(nullptr, 4, 0x63, 1, 0xFFFFFFFF, &probe, nullptr, &result), E_INVALIDARG);
    // A refused call must not report a completion either.
    EXPECT_EQ(probe.Completions(), 0);
}

TEST_F(EngineScanTest, DeinitialiseFromTheCallbackIsRefused) {
    HRESULT hrInside = S_OK;
    EngineResultRecord result{};
    CProbe probe;
    // Runs inside the ScanMemory call below, because a synchronous scan completes on the caller's
    // thread. hrInside starts as S_OK, so E_UNEXPECTED shows that the callback ran and was
    // refused.
    probe.onComplete = [&] { hrInside = m_engine.Deinitialise(); };
    ASSERT_EQ(m_engine.ScanMemory("x", 1, &probe, nullptr, &result), S_OK);
    EXPECT_EQ(hrInside, E_UNEXPECTED);
    // A second probe, because the first would call Deinitialise again on completion.
    CProbe after;
    EXPECT_EQ(m_engine.ScanMemory("x", 1, &after, nullptr, &result), S_OK) << "the engine still runs";
}
