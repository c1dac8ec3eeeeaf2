// Perform's methods other than the update run: the table, the traces, the status text, the
// user filter and the file scan through the stand-in engine.
#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PerformTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/engine/UpdaterBinding.h"
#include "sdk/host/PerformJobs.h"

namespace {

// The flag given to ExpectedBody sets a debug trace apart from every other line. Both helpers fix
// the client and user that NewInterface() gives an object by default, so a comparison also proves
// that the line names the right request.
std::string Traced(const std::string& text) { return ExpectedBody("10.0.0.1", "alice", true, text); }
std::string Untraced(const std::string& text) { return ExpectedBody("10.0.0.1", "alice", false, text); }

// Prints the address as %p does, which is the form the scan lines use between brackets to name the
// object.
std::string Hex(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Calls Perform on one fresh object per test. No engine is set up here, so these tests cover the
// answers that need no scan.
class PerformMethodTest : public PerformTest {
protected:
    void SetUp() override {
        PerformTest::SetUp();
        p = NewInterface();
        // Cleared last, so that a line logged while the object was being created cannot count as
        // one of Perform's.
        sink.Clear();
    }
    ZanthorDataScanningInterface* p = nullptr;
};

TEST_F(PerformMethodTest, UnlistedMethodsAreNotImplementedAndStored) {
    // The values stand next to the handled numbers 1, 4 to 8 and 32, and at both ends of int, so a
    // range check that is one too wide would show.
    for (int method : {INT_MIN, -1, 0, 2, 3, 9, 10, 20, 31, 33, 34, 100, INT_MAX}) {
        int value = 77;
        // A value no call here returns. If Perform gave back its result without storing it,
        // GetLastResult would still answer 0x1234.
        p->m_nLastResult = 0x1234;
        EXPECT_EQ(DSA_ERROR_NOT_IMPLEMENTED, p->Perform(method, &value, sizeof value)) << method;
        EXPECT_EQ(DSA_ERROR_NOT_IMPLEMENTED, p->GetLastResult()) << method;
        EXPECT_EQ(77, value) << method;
    }
}

TEST_F(PerformMethodTest, TracesTheCallAndItsResult) {
    int value = 0;
    EXPECT_EQ(DSA_OK, p->Perform(4, &value, 4));
    // The parameter is the bare number 1234, not an address. An unlisted method must not read
    // through it, and the trace prints it as a number. The length of -5 shows that lengths are
    // traced with their sign.
    EXPECT_EQ(DSA_ERROR_NOT_IMPLEMENTED, p->Perform(33, reinterpret_cast<void*>(1234), -5));
    EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->Perform(5, nullptr, 0));
    char param[16];
    // The trace shows the pointer as a signed int, so the expected text goes through the same
    // conversion. The longest such text, "-2147483648", takes 12 bytes with its terminator and
    // fits the 16.
    std::snprintf(param, sizeof param, "%d", int(reinterpret_cast<INT_PTR>(&value)));
    // Each call leaves two lines, the opening one with its arguments and the closing one with its
    // result. Results print as signed decimals: -2147483636 is 0x8000000C and -2147483646 is
    // 0x80000002.
    EXPECT_EQ((std::vector<std::string>{
                  Traced(std::string("Perform() Method:4, Param:") + param + " Length:4"),
                  Traced("[-] ZanthorDataScanningInterface::Perform() Returns [0]"),
                  Traced("Perform() Method:33, Param:1234 Length:-5"),
                  Traced("[-] ZanthorDataScanningInterface::Perform() Returns [-2147483636]"),
                  Traced("Perform() Method:5, Param:0 Length:0"),
                  Traced("[-] ZanthorDataScanningInterface::Perform() Returns [-2147483646]"),
              }),
              sink.Bodies());
    // The switch is read from the application at the time of the call, so turning it off also
    // silences an object that already exists.
    theApp.m_bLogDebug = 0;
    sink.Clear();
    p->Perform(4, &value, 4);
    EXPECT_TRUE(sink.Bodies().empty());
}

TEST_F(PerformMethodTest, HostQueriesStoreTheirValues) {
    const struct {
        int method;
        int stored;
    } cases[] = {{4, 1}, {5, 0}};
    for (const auto& k : cases) {
        // 55 is neither of the expected answers, so a method that returned DSA_OK without storing
        // would be caught. The length of 0 in the call shows that these two methods do not depend
        // on it.
        int value = 55;
        EXPECT_EQ(DSA_OK, p->Perform(k.method, &value, 0)) << k.method;
        EXPECT_EQ(k.stored, value) << k.method;
        p->m_nLastResult = 0x1234;
        // A null pointer is refused even when the length looks right, and the refusal is stored as
        // the last result.
        EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->Perform(k.method, nullptr, 4)) << k.method;
        EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->GetLastResult()) << k.method;
    }
    p->m_nLastResult = 0x1234;
    // Method 7 has nothing to hand back, so a null parameter is accepted. The preset 0x1234 must
    // still give way to DSA_OK.
    EXPECT_EQ(DSA_OK, p->Perform(7, nullptr, 0));
    EXPECT_EQ(DSA_OK, p->GetLastResult());
}

// Method 32 answers the reverse of the setting: 0 for "apply to all users" gives 1, meaning
// filter, and 1 gives 0.
TEST_F(PerformMethodTest, UserFilterFollowsTheLiveSetting) {
    int value = 55;
    theApp.m_config.m_bApplyToAllUsers = 0;  // the snapshot still says 1
    EXPECT_EQ(DSA_OK, p->Perform(32, &value, 4));
    EXPECT_EQ(1, value);
    theApp.m_config.m_bApplyToAllUsers = 1;
    EXPECT_EQ(DSA_OK, p->Perform(32, &value, 4));
    EXPECT_EQ(0, value);
    // The length must be exactly 4. A larger one is refused as well, so 8 fails just as 0, 3 and
    // -4 do.
    for (int length : {8, 0, 3, -4}) {
        // Two ints give the length of 8 real storage behind it, and they show that a refused call
        // wrote to neither half.
        int pair[2] = {55, 66};
        EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->Perform(32, pair, length)) << length;
        EXPECT_EQ(55, pair[0]) << length;
        EXPECT_EQ(66, pair[1]) << length;
        EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->GetLastResult());
    }
    EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->Perform(32, nullptr, 4));
}

// The text has 29 characters, so it needs 30 bytes with its terminator. A length of 29 loses the
// full stop, 10 leaves "Antivirus" and a terminator, and 36 leaves the text followed by seven zero
// bytes.
TEST_F(PerformMethodTest, StatusTextIsCutTerminatedAndZeroFilled) {
    theApp.m_strStatus = "Antivirus engine unavailable.";
    const struct {
        int length;
        // Built with an explicit count, because a std::string made from a plain literal would stop
        // at the first zero byte and the padding would go unchecked.
        std::string expected;  // the whole buffer of `length` bytes
    } cases[] = {
        {10, std::string("Antivirus\0", 10)},
        {1, std::string("\0", 1)},
        {29, std::string("Antivirus engine unavailable\0", 29)},
        {30, std::string("Antivirus engine unavailable.\0", 30)},
        {36, std::string("Antivirus engine unavailable.\0\0\0\0\0\0\0", 36)},
    };
    for (const auto& k : cases) {
        // Larger than the longest case of 36, so the byte just behind the stated length exists and
        // can be checked for its 'x'.
        char buffer[48];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(DSA_OK, p->Perform(8, buffer, k.length)) << k.length;
        EXPECT_EQ(k.expected, std::string(buffer, size_t(k.length))) << k.length;
        EXPECT_EQ('x', buffer[k.length]) << "nothing behind the buffer: " << k.length;
    }
    // With no room even for a terminator the call succeeds and writes nothing.
    for (int length : {0, -1}) {
        char buffer[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(DSA_OK, p->Perform(8, buffer, length));
        EXPECT_EQ(std::string("xxxx"), std::string(buffer, 4));
    }
    p->m_nLastResult = 0x1234;
    EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->Perform(8, nullptr, 10));
    EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->GetLastResult());
}

// When the lock cannot be had the call fails, but the caller's buffer is still overwritten with
// zeros. A caller that ignores the result then reads an empty text and not its own old bytes.
TEST_F(PerformMethodTest, StatusTextWithoutTheLockIsEmpty) {
    theApp.m_strStatus = "Ready";
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    {
        // The lock is held for the length of this block, so the Perform call inside it is the one
        // that cannot get it.
        CLockHolder holder;
        EXPECT_EQ(DSA_ERROR_NOT_READY, p->Perform(8, buffer, 6));
    }
    EXPECT_EQ(std::string(6, '\0'), std::string(buffer, 6));
}

// The disabled check comes before everything else in Perform. It treats handled and unhandled
// numbers alike and leaves the last result as it was.
TEST_F(PerformMethodTest, DisabledObjectAnswersEveryMethodWithoutStoring) {
    p->SetEnabled(false);
    p->m_nLastResult = 0x1234;
    // For method 1 the parameter would have to be a VerifyRequest, yet a mere int is passed. That
    // works because a disabled object answers before it looks at the parameter.
    for (int method : {0, 1, 4, 5, 6, 7, 8, 32, 33}) {
        int value = 55;
        EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->Perform(method, &value, 4)) << method;
        EXPECT_EQ(55, value) << method;
    }
    EXPECT_EQ(0x1234u, p->GetLastResult());
    // Nine methods give nine lines, one per call. The usual opening line with the method number is
    // absent too, because the call ends before it.
    EXPECT_EQ(std::vector<std::string>(9, Traced("[o] Perform returning DSA_ERROR_PLUGIN_DISABLED")), sink.Bodies());
    // Method 6 was among the calls, and it must not have loaded the updater.
    EXPECT_EQ(nullptr, g_hUpdaterModule);
}

// Requests that end before any data is looked at. The sub-method picks the branch, and the
// branches differ in whether Perform adds its closing trace.
TEST_F(PerformMethodTest, VerifyRequestsOutsideTheScans) {
    const struct {
        int subMethod;
        bool nullPath;
        DWORD expected;
        // Whether the "Returns" line follows the opening line. Sub-methods 1 and 2 return from
        // inside their branch and skip it, while an unknown sub-method runs on to the common end.
        bool closingTrace;
    } cases[] = {
        {1, true, DSA_ERROR_INVALID_POINTER, false},
        {2, false, DSA_ERROR_NOT_IMPLEMENTED, false},
        {3, false, DSA_ERROR_NOT_IMPLEMENTED, true},
        {-1, false, DSA_ERROR_NOT_IMPLEMENTED, true},
    };
    for (const auto& k : cases) {
        VerifyRequest request = {k.subMethod, 0, 0, k.nullPath ? nullptr : "C:\\nothing.bin"};
        sink.Clear();
        p->m_nLastResult = 0x1234;
        EXPECT_EQ(k.expected, p->Perform(1, &request, sizeof request)) << k.subMethod;
        EXPECT_EQ(k.expected, p->GetLastResult()) << k.subMethod;
        std::vector<std::string> bodies = sink.Bodies();
        // Stops the test on a wrong count, since bodies[1] is read next when a closing trace is
        // expected.
        ASSERT_EQ(k.closingTrace ? 2u : 1u, bodies.size()) << k.subMethod;
        if (k.closingTrace) {
            EXPECT_EQ(Traced("[-] ZanthorDataScanningInterface::Perform() Returns [-2147483636]"), bodies[1]);
        }
    }
    sink.Clear();
    // A missing request takes the common end, unlike a request whose path is missing, so here the
    // closing trace is present.
    EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->Perform(1, nullptr, 16));
    EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->GetLastResult());
    EXPECT_EQ(Traced("[-] ZanthorDataScanningInterface::Perform() Returns [-2147483646]"), sink.Bodies().back());
}

// Scans through the stand-in engine with the test bases (every result kind by a marker).
class PerformScanTest : public PerformTest {
protected:
    void SetUp() override {
        PerformTest::SetUp();
        std::string folder = ScratchFolder("scan-engine");
        std::string standin = TestFolder("standin");
        ASSERT_TRUE(::CopyFileA((standin + "znte8.dll").c_str(), (folder + "znte8.dll").c_str(), FALSE));
        ASSERT_TRUE(::CreateDirectoryA((folder + "Bases").c_str(), nullptr));
        ASSERT_TRUE(::CopyFileA((standin + "test.znb").c_str(), (folder + "Bases\\test.znb").c_str(), FALSE));
        theApp.m_config.m_strEngineFolder = folder;
        theApp.m_config.m_strBasesFolder = folder + "Bases\\";
        theApp.m_bBasesFolderKnown = 1;
        ASSERT_TRUE(theApp.InitialiseZanthor());
        files = ScratchFolder("scan-files");
    }
    // theApp outlives the test, so each setting changed here is put back for the next one. Objects
    // are released before the engine is unloaded, and the engine's reference count must then be
    // back at 0.
    void TearDown() override {
        for (ZanthorDataScanningInterface* p : objects) p->Release();
        objects.clear();
        theApp.UnloadEngine();
        theApp.m_bBasesFolderKnown = 0;
        // The loop variable is a reference. A plain int would reset copies and leave the settings
        // as they were.
        for (int& action : theApp.m_config.m_actions) action = 0;
        theApp.m_config.m_actions[ACT_CLEANED] = ACTION_PASS;
        theApp.m_config.m_bScanSynchronous = 0;
        PerformTest::TearDown();
        EXPECT_EQ(0, g_nEngineRefs);
    }
    std::string files;
};

TEST_F(PerformScanTest, FileScanGivesTheVerdictAndTracesIt) {
    ASSERT_TRUE(WriteFile(files + "infected.bin", "header ZNT-TEST-KIND-01 trailer"));
    ASSERT_TRUE(WriteFile(files + "clean.bin", "nothing to see"));
    const struct {
        const char* name;
        BYTE synchronous;
        DWORD expected;
    } cases[] = {
        {"infected.bin", 0, DSA_RESULT_REJECT_QUARANTINE},
        {"infected.bin", 1, DSA_RESULT_REJECT_QUARANTINE},
        {"clean.bin", 0, DSA_RESULT_PASS},
        {"missing.bin", 1, DSA_RESULT_REJECT_QUARANTINE},  // access denied, quarantined by the mode
    };
    for (const auto& k : cases) {
        // Set before the object is created, so that the settings snapshot the object holds carries
        // it too.
        theApp.m_config.m_bScanSynchronous = k.synchronous;
        ZanthorDataScanningInterface* p = NewInterface();
        // A named string, because the request holds just a pointer to its characters and they must
        // last until Perform returns.
        std::string path = files + k.name;
        VerifyRequest request = {1, 0, 0, path.c_str()};
        sink.Clear();
        EXPECT_EQ(k.expected, p->Perform(1, &request, sizeof request)) << k.name;
        EXPECT_EQ(k.expected, p->GetLastResult()) << k.name;
        char result[16];
        // The line shows the result in lower-case hex without a prefix, unlike Perform's own
        // closing trace, which is signed decimal.
        std::snprintf(result, sizeof result, "%x", unsigned(k.expected));
        std::vector<std::string> bodies = sink.Bodies();
        ASSERT_FALSE(bodies.empty());
        // This line must be the very last one, which also shows that a file scan ends without
        // Perform's closing trace.
        EXPECT_EQ(Untraced("[" + Hex(p) + "] File Verify (" + path + ") returns [" + result + "]"), bodies.back());
    }
    // The file's verdict is the object's last engine result, as a stream's would be.
    EXPECT_EQ(SCAN_ACCESS_DENIED, objects.back()->m_job.m_result.m_nKind);
}

// A path from the host shows safe in every line: control characters can add no field and end
// no line.
TEST_F(PerformScanTest, FileScanPathWithControlCharactersShowsSafe) {
    // Turned on so that the check covers trace lines as well as ordinary ones.
    theApp.m_bLogDebug = 1;
    ZanthorDataScanningInterface* p = NewInterface();
    // The escape \x1b ends at the full stop, which is not a hex digit, so the name goes on with
    // ".bin".
    const std::string path = files + "odd\r\n\tname\x1b.bin";
    VerifyRequest request = {1, 0, 0, path.c_str()};
    sink.Clear();
    // The verdict itself is not under test. It is taken as it comes and used to build the expected
    // line.
    DWORD result = p->Perform(1, &request, sizeof request);
    char code[16];
    std::snprintf(code, sizeof code, "%x", unsigned(result));
    // Each control character becomes a percent sign and two upper-case hex digits: carriage return
    // %0D, line feed %0A, tab %09 and escape %1B.
    const std::string shown = files + "odd%0D%0A%09name%1B.bin";
    std::vector<std::string> bodies = sink.Bodies();
    ASSERT_FALSE(bodies.empty());
    EXPECT_EQ(Untraced("[" + Hex(p) + "] File Verify (" + shown + ") returns [" + code + "]"), bodies.back());
    for (const std::string& body : bodies) {
        EXPECT_EQ(std::string::npos, body.find_first_of("\r\n\x1b")) << body;
        size_t fields = std::count(body.begin(), body.end(), '\t');
        // Tabs separate the fields. An ordinary line has three and a trace has a fourth after
        // "Debug:", so one raw tab from the path would push the count too high.
        EXPECT_EQ(body.find("Debug:\t") == std::string::npos ? 3u : 4u, fields) << body;
    }
}

// Sub-method 0 judges the data already appended to the object, so the request needs no path.
TEST_F(PerformScanTest, CollectedDataIsVerified) {
    ZanthorDataScanningInterface* p = NewInterface();
    ASSERT_EQ(DSA_OK, p->SetSource("http://host/file", "text/plain", 0x0A000001, "Alice"));
    const char data[] = "a stream with ZNT-TEST-KIND-03 in it";
    // One less than the array size keeps the literal's terminator out of the stream.
    ASSERT_EQ(DSA_OK, p->AppendData(reinterpret_cast<const BYTE*>(data), sizeof data - 1));
    // The mode changes after the object was made and filled, and the verdict expected below is the
    // one for the new mode.
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_DISCARD;
    VerifyRequest request = {0, 0, 0, nullptr};
    sink.Clear();
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->Perform(1, &request, sizeof request));
    EXPECT_EQ(DSA_ERROR_REJECTED_ABORT, p->GetLastResult());
    EXPECT_EQ("Test.Kind.03", std::string(p->m_job.m_result.m_szName));
    // Verify's own trace ends the call: Perform adds no closing trace.
    EXPECT_NE(std::string::npos, sink.Bodies().back().find("] Verify (http://host/file) returns [41000000]"));
}

}  // namespace
