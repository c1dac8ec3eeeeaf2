/*
 * Exercises the interface object the way the host does: creation and release, source setup, data
 * collection, settings queries and log lines. Most tests create an object through
 * PlugFabricateInterface, which copies the settings at that moment, and release it themselves.
 * What is changed in theApp before Make therefore reaches the object's copy, while changes made
 * afterwards show which answers follow the live settings. The user list, the log sink and the
 * stream buffer cache are shared by the whole process, so the tests reset what they depend on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/StreamBufferCache.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "PluginTestSupport.h"

extern "C" {
// The C linkage has to match the definitions; with C++ names these calls would not link.
IDataScanningInterface* PlugFabricateInterface();
int PlugReleaseInterface(IDataScanningInterface* pInterface);
int PlugStop();
}

namespace {

// Objects see a ready engine in their snapshot unless a test says otherwise.
class Interface : public ::testing::Test {
protected:
    // Sets each shared value the tests rely on, so a test does not depend on what an earlier one
    // left. Overrides are cleared here because a test that adds one does not remove it.
    void SetUp() override {
        theApp.m_dwHostApiVersion = 2;
        theApp.m_config.m_nEngineState = ENGINE_READY;
        theApp.m_config.m_bApplyToAllUsers = 1;
        theApp.m_config.m_actions[ACT_MODE] = VIRAL_QUARANTINE;
        theApp.m_config.m_actions[ACT_CLEANED] = ACTION_PASS;
        theApp.m_config.m_overrides.clear();
        theApp.m_bSessionLoggingCapable = 1;
        theApp.m_bLogDebug = 0;
        theApp.m_bLogRequestAllowed = 0;
        g_userList.RemoveAll();
    }
    void TearDown() override {
        theApp.m_config.m_nEngineState = ENGINE_NONE;
        theApp.m_bSessionLoggingCapable = 0;
        theApp.m_bLogDebug = 0;
        g_userList.RemoveAll();
        // Finds a test that forgot to release an object, before its count can disturb the next
        // test.
        ASSERT_EQ(0, theApp.m_nInterfaces);
    }
    static ZanthorDataScanningInterface* Make() { return static_cast<ZanthorDataScanningInterface*>(PlugFabricateInterface()); }
};

// The first object made while none is alive becomes the log target. Releasing it clears the
// target, and an object made while others live does not take its place; the count has to reach 0
// first. The trace is: a is the target, b and c never are, then d is.
TEST_F(Interface, CountAndLogTargetAcrossBothReleasePaths) {
    ZanthorDataScanningInterface* a = Make();
    ZanthorDataScanningInterface* b = Make();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(2, theApp.m_nInterfaces);
    EXPECT_EQ(a, theApp.m_pLogTarget);
    EXPECT_EQ(1, PlugReleaseInterface(a));
    EXPECT_EQ(1, theApp.m_nInterfaces);
    EXPECT_EQ(nullptr, theApp.m_pLogTarget);  // not chosen again while others live
    ZanthorDataScanningInterface* c = Make();
    EXPECT_EQ(nullptr, theApp.m_pLogTarget);
    b->Release();
    EXPECT_EQ(1, theApp.m_nInterfaces);
    c->Release();
    EXPECT_EQ(0, theApp.m_nInterfaces);
    ZanthorDataScanningInterface* d = Make();
    EXPECT_EQ(d, theApp.m_pLogTarget);
    // A null pointer is accepted and also answers 1; d stays alive for its own release.
    EXPECT_EQ(1, PlugReleaseInterface(nullptr));
    d->Release();
    EXPECT_EQ(nullptr, theApp.m_pLogTarget);
}

TEST_F(Interface, HostVisibleLayout) {
    ZanthorDataScanningInterface* p = Make();
    // Converts to the base class first, because the host's offsets count from the interface part
    // of the object.
    const BYTE* raw = reinterpret_cast<const BYTE*>(static_cast<IDataScanningInterface*>(p));
    EXPECT_EQ(1, raw[4]);  // the enabled flag right after the table pointer
    p->m_nLastResult = 0x11223344;
    DWORD stored;
    // Offset 5 is not aligned for a DWORD, so the bytes are copied out instead of being read
    // through a DWORD pointer.
    std::memcpy(&stored, raw + 5, 4);
    EXPECT_EQ(0x11223344u, stored);
    p->Release();
}

TEST_F(Interface, SmallOperations) {
    ZanthorDataScanningInterface* p = Make();
    // A null buffer asks for the size, and the size is stored as the last result as well, so a
    // nonzero last result is not always an error.
    EXPECT_EQ(534u, p->GetPluginInfo(nullptr));
    EXPECT_EQ(534u, p->GetLastResult());
    PluginInfo info;
    EXPECT_EQ(DSA_OK, p->GetPluginInfo(&info));
    EXPECT_EQ(0, std::memcmp(&info, &theApp.m_config.m_info, sizeof info));

    p->SetUserData(0xABCD);
    EXPECT_EQ(0xABCDu, p->GetUserData());
    EXPECT_EQ(DSA_OK, p->ClearResult(99));
    EXPECT_EQ(0u, p->GetLastResult());

    EXPECT_EQ(DSA_OK, p->CheckStatus(1));
    // Changes the object's own copy of the settings; theApp still says ready.
    p->m_config.m_nEngineState = ENGINE_FAILED;
    EXPECT_EQ(DSA_ERROR_NOT_READY, p->CheckStatus(1));
    EXPECT_EQ(DSA_ERROR_NOT_READY, p->GetLastResult());
    // Kind 3 answers DSA_OK despite the failed engine, whereas kind 1 depends on the engine state.
    EXPECT_EQ(DSA_OK, p->CheckStatus(3));

    p->SetEnabled(false);
    EXPECT_FALSE(p->IsEnabled());
    p->SetEnabled(true);
    EXPECT_TRUE(p->IsEnabled());
    p->Release();
}

// The object is made first and the settings change afterwards, so an answer taken from its own
// copy would stay false. Data can be modified in the custom mode with ACT_CLEANED at pass;
// quarantine mode, or discard for cleaned content, gives false.
TEST_F(Interface, CanModifyDataFollowsTheLiveSettings) {
    ZanthorDataScanningInterface* p = Make();
    EXPECT_FALSE(p->CanModifyData());
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_CUSTOM;
    EXPECT_TRUE(p->CanModifyData());
    theApp.m_config.m_actions[ACT_CLEANED] = ACTION_DISCARD;
    EXPECT_FALSE(p->CanModifyData());
    p->Release();
}

TEST_F(Interface, SetLogSinkIsProcessWide) {
    ZanthorDataScanningInterface* p = Make();
    RecordingSink sink;
    EXPECT_TRUE(p->SetLogSink(&sink));
    EXPECT_EQ(&sink, g_pHostLogSink);
    // The result tells whether a sink is now set, so clearing it gives false. Clearing also keeps
    // the global pointer from outliving the local sink.
    EXPECT_FALSE(p->SetLogSink(nullptr));
    EXPECT_EQ(nullptr, g_pHostLogSink);
    p->Release();
}

TEST_F(Interface, AppendAndGetDataBufferProtocol) {
    ZanthorDataScanningInterface* p = Make();
    const BYTE a[] = {1, 2, 3};
    const BYTE b[] = {4, 5};
    // A length of 0 and a null pointer get the same code as a disabled plug-in, and the code is
    // stored.
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->AppendData(a, 0));
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->GetLastResult());
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->AppendData(nullptr, 3));
    EXPECT_EQ(DSA_OK, p->AppendData(a, 3));
    EXPECT_EQ(DSA_OK, p->AppendData(b, 2));
    EXPECT_EQ(5u, p->m_cbData);

    EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->GetData(nullptr, nullptr));
    DWORD n = 0;
    // A null buffer with a length pointer asks for the size.
    EXPECT_EQ(DSA_OK, p->GetData(nullptr, &n));
    EXPECT_EQ(5u, n);
    BYTE out[8] = {};
    n = 4;
    // 4 is less than 5: the call reports the size needed and writes nothing, not even the part
    // that would fit.
    EXPECT_EQ(DSA_ERROR_BUFFER_TOO_SMALL, p->GetData(out, &n));
    EXPECT_EQ(5u, n);
    EXPECT_EQ(0, out[0]);
    n = 5;
    EXPECT_EQ(DSA_OK, p->GetData(out, &n));
    EXPECT_EQ(0, std::memcmp(out, "\1\2\3\4\5", 5));
    // Still the DSA_OK of the second append: neither the invalid pointer nor the short buffer
    // above replaced it.
    EXPECT_EQ(DSA_OK, p->GetLastResult());  // GetData does not store

    // The data is still there, but with the engine failed in the object's copy it can be neither
    // read nor extended.
    p->m_config.m_nEngineState = ENGINE_FAILED;
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->GetData(out, &n));
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->AppendData(a, 3));
    p->Release();
}

// Appends 60000 bytes in pieces of three, so the buffer has to grow many times without losing or
// shifting data.
TEST_F(Interface, ManySmallAppendsKeepEveryByte) {
    ZanthorDataScanningInterface* p = Make();
    std::vector<BYTE> expected;
    for (int i = 0; i < 20000; ++i) {
        // The first two bytes carry the counter, which makes a lost or swapped piece visible: i =
        // 300 gives 2C 01 A5.
        BYTE piece[3] = {BYTE(i), BYTE(i >> 8), BYTE(0xA5)};
        ASSERT_EQ(DSA_OK, p->AppendData(piece, 3));
        expected.insert(expected.end(), piece, piece + 3);
    }
    ASSERT_EQ(expected.size(), p->m_cbData);
    EXPECT_EQ(0, std::memcmp(expected.data(), p->m_pData, expected.size()));
    p->Release();
}

// A released stream's buffer serves the next stream, never two live ones, and the next
// stream sees only its own bytes in it.
TEST_F(Interface, StreamsReuseReleasedBuffersAndSeeOnlyTheirOwnBytes) {
    // Drops buffers that earlier tests left in the cache; otherwise the counts and the pointer
    // comparison below would mean nothing.
    g_streamBuffers.Empty();
    // The fill value makes old bytes recognisable if they showed through in the next stream.
    const std::vector<BYTE> large(100000, 0xAA);
    ZanthorDataScanningInterface* first = Make();
    ASSERT_EQ(DSA_OK, first->AppendData(large.data(), DWORD(large.size())));
    // Kept to compare addresses only; after the release it is no longer first's to read.
    const BYTE* warm = first->m_pData;
    first->Release();
    EXPECT_EQ(1u, g_streamBuffers.HeldBuffers());

    ZanthorDataScanningInterface* b = Make();
    ZanthorDataScanningInterface* c = Make();
    const BYTE bytesB[] = {1, 2, 3};
    const BYTE bytesC[] = {9, 8};
    ASSERT_EQ(DSA_OK, b->AppendData(bytesB, 3));
    ASSERT_EQ(DSA_OK, c->AppendData(bytesC, 2));
    // b appended first and gets the one held buffer, so c needs another one.
    EXPECT_EQ(warm, b->m_pData);
    EXPECT_NE(b->m_pData, c->m_pData);
    BYTE out[8] = {};
    DWORD n = sizeof out;
    ASSERT_EQ(DSA_OK, b->GetData(out, &n));
    EXPECT_EQ(3u, n);
    EXPECT_EQ(0, std::memcmp(out, bytesB, 3));
    n = sizeof out;
    ASSERT_EQ(DSA_OK, c->GetData(out, &n));
    EXPECT_EQ(2u, n);
    EXPECT_EQ(0, std::memcmp(out, bytesC, 2));

    // The next stream on the same object starts empty in the buffer its last one gave back.
    ASSERT_EQ(DSA_OK, b->SetSource("http://next/", nullptr, 0, "u"));
    n = sizeof out;
    EXPECT_EQ(DSA_OK, b->GetData(out, &n));
    // A stream without data is a success with length 0, not an error.
    EXPECT_EQ(0u, n);
    ASSERT_EQ(DSA_OK, b->AppendData(bytesC, 1));
    EXPECT_EQ(warm, b->m_pData);
    b->Release();
    c->Release();

    // The plug-in's stop gives the held memory back.
    EXPECT_EQ(2u, g_streamBuffers.HeldBuffers());
    // The ready state was only written by SetUp, so it is taken back before the plug-in's stop
    // runs.
    theApp.m_config.m_nEngineState = ENGINE_NONE;
    PlugStop();
    EXPECT_EQ(0u, g_streamBuffers.HeldBuffers());
}

TEST_F(Interface, AppendBeyondThirtyTwoBitsIsOutOfMemoryAndKeepsTheData) {
    ZanthorDataScanningInterface* p = Make();
    const BYTE a[] = {7};
    ASSERT_EQ(DSA_OK, p->AppendData(a, 1));
    // The length alone decides: the pointer is never read for a total past 32 bits.
    EXPECT_EQ(DSA_ERROR_OUT_OF_MEMORY, p->AppendData(a, 0xFFFFFFFFu));
    // 1 + 0xFFFFFFFF would wrap to 0 in 32 bits, so a check made on the wrapped sum would let the
    // call through.
    EXPECT_EQ(DSA_ERROR_OUT_OF_MEMORY, p->GetLastResult());
    EXPECT_EQ(1u, p->m_cbData);
    EXPECT_EQ(7, p->m_pData[0]);
    // A growth the heap cannot give fails the same way.
    EXPECT_EQ(DSA_ERROR_OUT_OF_MEMORY, p->AppendData(a, 0xFFFFFFF0u));
    // 1 + 0xFFFFFFF0 is 0xFFFFFFF1, which still fits into 32 bits, so here it is the allocation
    // that fails. The old buffer has to stay in place until a larger one exists.
    EXPECT_EQ(1u, p->m_cbData);
    p->Release();
}

TEST_F(Interface, ObjectCreatedWithoutReadyEngineRefusesForLife) {
    theApp.m_config.m_nEngineState = ENGINE_FAILED;
    ZanthorDataScanningInterface* p = Make();
    // Too late for p, which copied the failed state when it was made.
    theApp.m_config.m_nEngineState = ENGINE_READY;
    // A marker value: it survives because this early refusal returns its code without storing it.
    p->m_nLastResult = 0x1234;
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->SetSource("http://a/", nullptr, 0, "u"));
    EXPECT_EQ(0x1234u, p->GetLastResult());
    EXPECT_FALSE(p->IsEnabled());
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->Verify());
    p->Release();
}

// A successful setup starts a new stream: data and response page of the last one are dropped. The
// source keeps its case, the user name is lowered, and a null content type becomes an empty text.
TEST_F(Interface, SourceSetupStoresAndLowerCases) {
    ZanthorDataScanningInterface* p = Make();
    const BYTE a[] = {1};
    p->AppendData(a, 1);
    p->m_strHtmlPage = "old page";
    EXPECT_EQ(DSA_OK, p->SetSource("http://Host/Path", nullptr, 0xC0A80001, "Alice.SMITH"));
    // The call returns DSA_OK, while the stored last result is the verdict so far, pass.
    EXPECT_EQ(DSA_RESULT_PASS, p->GetLastResult());
    EXPECT_EQ("http://Host/Path", p->m_strSource);
    EXPECT_EQ("alice.smith", p->m_strUser);
    EXPECT_EQ("", p->m_strContentType);
    EXPECT_EQ(0xC0A80001u, p->m_dwClientAddress);
    EXPECT_EQ(nullptr, p->m_pData);
    EXPECT_EQ(0u, p->m_cbData);
    EXPECT_TRUE(p->m_strHtmlPage.IsEmpty());
    EXPECT_TRUE(p->IsEnabled());
    p->Release();
}

struct UserCase {
    const char* name;
    bool applyToAll;
    const char* user;
    bool selected;
};

// Combines the fixture's settings with one row of the table for each test.
class UserCheck : public Interface, public ::testing::WithParamInterface<UserCase> {};

// The tree: "Carol" (selected user), "dave" (unselected user, member of "Staff"),
// "erin" (unselected, member of the unselected "Guests"), "Staff" (selected group with
// member "dave" and the nested group "Inner" holding "frank"), "frank" (unselected).
void BuildTree() {
    // The third argument marks a group, the fourth the selection.
    g_userList.Add("Carol", "", 0, 1, 0, 0);
    g_userList.Add("dave", "", 0, 0, 0, 0);
    g_userList.Add("erin", "", 0, 0, 0, 0);
    g_userList.Add("frank", "", 0, 0, 0, 0);
    g_userList.Add("Staff", "", 1, 1, 0, 0);
    g_userList.Add("Guests", "", 1, 0, 0, 0);
    CUserEntry* staff = g_userList.Find("Staff");
    staff->AddChild("dave", "", 0, 0, 0, 0);
    // Marked as selected, but without a top-level entry of its own, which is what the "ghost" row
    // tests.
    staff->AddChild("ghost", "", 0, 1, 0, 0);
    staff->AddChild("Inner", "", 1, 1, 0, 0);
    // Selected at this depth only; the top-level "frank" is not.
    staff->FindChild("Inner")->AddChild("frank", "", 0, 1, 0, 0);
    g_userList.Find("Guests")->AddChild("erin", "", 0, 0, 0, 0);
}

// A user counts when the settings apply to all, when the user's own top-level entry is selected,
// or when that entry exists and a selected group has the user as a direct member. "dave" passes
// through "Staff"; "frank" fails because he is only in the nested "Inner".
TEST_P(UserCheck, Decides) {
    const UserCase& c = GetParam();
    BuildTree();
    theApp.m_config.m_bApplyToAllUsers = c.applyToAll;
    ZanthorDataScanningInterface* p = Make();
    DWORD result = p->SetSource("http://site/x", "text/html", 0, c.user);
    EXPECT_EQ(c.selected ? DSA_OK : DSA_ERROR_PLUGIN_DISABLED, result);
    EXPECT_EQ(c.selected, p->IsEnabled());
    EXPECT_EQ(c.selected, p->IsUserSelected());
    p->Release();
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Tree, UserCheck,
    ::testing::Values(UserCase{"AllUsersEvenAbsent", true, "nobody", true},
                      UserCase{"SelectedEntryMatchedIgnoringCase", false, "CAROL", true},
                      UserCase{"AbsentUser", false, "nobody", false},
                      UserCase{"MemberOfSelectedGroup", false, "dave", true},
                      UserCase{"MemberOfUnselectedGroup", false, "erin", false},
                      UserCase{"NestedMemberDoesNotCount", false, "frank", false},
                      UserCase{"MemberWithoutTopLevelEntry", false, "ghost", false}),
    [](const ::testing::TestParamInfo<UserCase>& info) { return std::string(info.param.name); });

TEST_F(Interface, UserDeselectedBeforeVerifyPassesUnscanned) {
    g_userList.Add("dave", "", 0, 1, 0, 0);
    theApp.m_config.m_bApplyToAllUsers = 0;
    ZanthorDataScanningInterface* p = Make();
    ASSERT_EQ(DSA_OK, p->SetSource("http://site/x", nullptr, 0, "dave"));
    // Changes the live list after the setup accepted the user; Verify asks again and does not rely
    // on the earlier answer.
    g_userList.Find("dave")->m_nState = 0;
    const BYTE a[] = {1};
    p->AppendData(a, 1);
    EXPECT_EQ(DSA_RESULT_PASS, p->Verify());
    EXPECT_EQ(DSA_RESULT_PASS, p->GetLastResult());
    p->Release();
}

TEST_F(Interface, UnselectedUserKeepsTheEarlierData) {
    g_userList.Add("dave", "", 0, 0, 0, 0);
    ZanthorDataScanningInterface* p = Make();
    const BYTE a[] = {1, 2};
    ASSERT_EQ(DSA_OK, p->SetSource("http://site/x", nullptr, 0, "dave"));
    p->AppendData(a, 2);
    // The first setup passed only because the settings applied to everyone; from here on the
    // unselected entry decides.
    theApp.m_config.m_bApplyToAllUsers = 0;
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->SetSource("http://site/y", nullptr, 0, "dave"));
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->GetLastResult());
    // The new source is stored before the user is checked, but the data is dropped only after the
    // check. A refused setup therefore leaves the new source beside the old two bytes.
    EXPECT_EQ("http://site/y", p->m_strSource);
    EXPECT_EQ(2u, p->m_cbData);
    p->Release();
}

// The override is compared with the host name, not with the whole address. A match disables the
// object and, with logging of allowed requests on, writes one line.
TEST_F(Interface, OverrideMatchDisablesAndLogsWhenAllowedLoggingIsOn) {
    COverride o;
    o.m_strLocation = "trusted.example";
    o.m_nType = OVERRIDE_SITE_NAME;
    o.m_nComparison = COMPARE_EQUALS;
    theApp.m_config.m_overrides.push_back(o);
    theApp.m_bLogRequestAllowed = 1;
    RecordingSink sink;
    ZanthorDataScanningInterface* p = Make();
    EXPECT_EQ(DSA_ERROR_OVERRIDE, p->SetSource("HTTP://trusted.example/a%20b+c", nullptr, 0x7F000001, "Bob"));
    EXPECT_EQ(DSA_ERROR_OVERRIDE, p->GetLastResult());
    EXPECT_FALSE(p->IsEnabled());
    std::vector<std::string> bodies = sink.Bodies();
    ASSERT_EQ(1u, bodies.size());
    EXPECT_EQ(ExpectedBody("127.0.0.1", "bob", false,
                           "Zanthor AntiVirus 3.0.5 for Veltrane has allowed HTTP://trusted.example/a b c for bob by "
                           "an administrative override"),
              bodies[0]);
    EXPECT_EQ(0, sink.Lines()[0].level);
    // A second setup is refused at once, without a trace.
    theApp.m_bLogDebug = 1;
    sink.Clear();
    EXPECT_EQ(DSA_ERROR_PLUGIN_DISABLED, p->SetSource("http://other/", nullptr, 0, "bob"));
    // The last result keeps the reason for the first refusal; the second one only returns its
    // code.
    EXPECT_EQ(DSA_ERROR_OVERRIDE, p->GetLastResult());
    EXPECT_TRUE(sink.Lines().empty());
    theApp.m_bLogDebug = 0;
    p->Release();
}

// A user name can neither add fields to its line nor start a forged one.
TEST_F(Interface, ControlCharactersOfTheUserNameAreShownEscaped) {
    theApp.m_config.m_overrides.push_back({"trusted.example", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1});
    theApp.m_bLogRequestAllowed = 1;
    // Pairs of the name as given and as logged. Control characters become % and two hex digits, so
    // a tab turns into %09 and 0x7F into %7F. The letters are lowered but the hex digits stay
    // capital, so lowering has to come before escaping.
    const struct {
        const char* user;
        const char* shown;
    } cases[] = {
        {"Eve\t10.0.0.1\tAdmin", "eve%0910.0.0.1%09admin"},
        {"eve\r\n01.01.2027 10.0.0.9\tadmin", "eve%0D%0A01.01.2027 10.0.0.9%09admin"},
        {"\x1b[2J\x7f", "%1B[2j%7F"},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        ZanthorDataScanningInterface* p = Make();
        EXPECT_EQ(DSA_ERROR_OVERRIDE, p->SetSource("http://trusted.example/", nullptr, 0x7F000001, c.user));
        // The name stands in the line twice, in the user field and in the message, and both places
        // must show the escaped form.
        EXPECT_EQ(ExpectedBody("127.0.0.1", c.shown, false,
                               std::string("Zanthor AntiVirus 3.0.5 for Veltrane has allowed http://trusted.example/ for ") +
                                   c.shown + " by an administrative override"),
                  sink.Bodies().at(0))
            << c.shown;
        p->Release();
    }
}

TEST_F(Interface, TraceLinesOfTheSourceSetup) {
    theApp.m_bLogDebug = 1;
    ZanthorDataScanningInterface* p = Make();
    // Made after the object, so the lines looked at are those of the setup.
    RecordingSink sink;
    p->SetSource("http://x/%41+", nullptr, 0x01020304, "Eve");
    std::vector<std::string> bodies = sink.Bodies();
    // Looks for an exact match anywhere in the list, so further trace lines or another order do
    // not fail the test.
    auto has = [&](const std::string& body) { return std::find(bodies.begin(), bodies.end(), body) != bodies.end(); };
    // "Obtaining" is labelled as the object stood before this setup.
    EXPECT_TRUE(has(ExpectedBody("0.0.0.0", "<system>", true, "Obtaining lock in source setup")));
    EXPECT_TRUE(has(ExpectedBody("1.2.3.4", "eve", true, "Obtaining lock in user checking")));
    EXPECT_TRUE(has(ExpectedBody("1.2.3.4", "eve", true, "Releasing lock in user checking")));
    EXPECT_TRUE(has(ExpectedBody("1.2.3.4", "eve", true, "Releasing lock in source setup")));
    char expected[128];
    // The address is decoded as in the other lines, %41 to A and + to a blank; [0] is the returned
    // DSA_OK. The pointer lets a reader tell the streams apart.
    std::snprintf(expected, sizeof expected, "[%p] Source (http://x/A ) returns [0]", static_cast<void*>(p));
    EXPECT_TRUE(has(ExpectedBody("1.2.3.4", "eve", false, expected)));
    p->Release();
    theApp.m_bLogDebug = 0;
}

}  // namespace
