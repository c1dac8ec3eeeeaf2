/*
 * Passes the scanning interface pointers into a page that cannot be accessed and checks that it
 * answers DSA_ERROR_EXCEPTION instead of crashing. The fixture creates one interface object on a
 * ready application object, and the tests put the bad address in turn into lists, records, texts,
 * buffers and length fields. After the failures they look at the stored state and repeat the call
 * with good memory, so a half-applied change shows up. The output test also starts a second
 * thread, to find an application lock that was left held.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "PluginTestSupport.h"
#include "sdk/host/PerformJobs.h"
#include "tests/common/NoAccessPage.h"

namespace {

// Host memory that cannot be read: each entry that reads it answers as for an exception,
// changes nothing, and the next call with readable memory works.
class HostMemory : public ::testing::Test {
protected:
    // The engine state is set before InterfaceAdd because the new object takes its own copy of the
    // settings; set later, it would not reach p.
    void SetUp() override {
        theApp.m_config.m_nEngineState = ENGINE_READY;
        theApp.m_config.m_bApplyToAllUsers = 1;
        theApp.m_config.m_bSelectNewUsers = 0;
        theApp.m_bSessionLoggingCapable = 1;
        theApp.m_bLogDebug = 1;  // the traces read the host's texts too
        g_userList.RemoveAll();
        p = theApp.InterfaceAdd();
        ASSERT_TRUE(p);
    }
    // The object goes first, then the shared settings return to their idle values for the tests
    // that follow. The count of 0 proves that the test gave back every interface it added,
    // including those made on other threads.
    void TearDown() override {
        p->Release();
        theApp.m_config.m_nEngineState = ENGINE_NONE;
        theApp.m_bSessionLoggingCapable = 0;
        theApp.m_bLogDebug = 0;
        g_userList.RemoveAll();
        ClearPluginRegistry();
        ASSERT_EQ(0, theApp.m_nInterfaces);
    }

    // As a fixture member it outlives TearDown, so it still exists while p is being released.
    RecordingSink sink;
    // Second() is the start of the inaccessible page, and BeforeBorder(n) gives n usable bytes
    // that end exactly where that page begins.
    CPagePair pages;
    ZanthorDataScanningInterface* p = nullptr;
};

// One good list builds "staff" with the member "carol". Then seven bad lists fail at different
// depths: the list, its record array, a name, a description, a member array, a nested member and
// an unterminated name.
TEST_F(HostMemory, SetUserList) {
    HostUserRecord member = {"carol", "", 0, 0, 0, 0, nullptr};
    const HostUserRecord* members[] = {&member};
    HostUserRecord group = {"staff", "Staff", 1, 0, 0, 1, members};
    const HostUserRecord* records[] = {&group};
    const HostUserList good = {1, records};
    ASSERT_EQ(DSA_OK, p->SetUserList(&good));

    HostUserRecord badName = {pages.Faulting<const char>(), "", 0, 0, 0, 0, nullptr};
    HostUserRecord badDescription = {"dave", pages.Faulting<const char>(), 0, 0, 0, 0, nullptr};
    HostUserRecord badMembers = {"ops", "", 1, 0, 0, 2, pages.Faulting<const HostUserRecord* const>()};
    const HostUserRecord* badMember[] = {pages.Faulting<const HostUserRecord>()};
    HostUserRecord badNested = {"ops", "", 1, 0, 0, 1, badMember};
    // A name that runs into the page without its terminator.
    char* cut = reinterpret_cast<char*>(pages.BeforeBorder(3));
    // Three letters and no terminator: a search for the end of the name reads a fourth byte, which
    // lies in the inaccessible page.
    std::memcpy(cut, "eve", 3);
    HostUserRecord cutName = {cut, "", 0, 0, 0, 0, nullptr};
    // Some rows put the good record before the bad one. If records went into the tree as they were
    // read, "carol" would then appear at the top level.
    const HostUserRecord* lists[][2] = {{&member, &badName},
                                        {&badDescription, &member},
                                        {&badMembers, &member},
                                        {&badNested, &member},
                                        {&member, &cutName}};
    // Entry 0 only holds the place, so that the indices match; the loop uses a faulting address
    // instead of it.
    std::vector<HostUserList> bad = {{}};  // first: the list itself faults
    // The list itself is readable here, but the array its second field points to is not.
    bad.push_back({2, pages.Faulting<const HostUserRecord* const>()});
    for (auto& l : lists) bad.push_back({2, l});
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        const HostUserList* list = i == 0 ? pages.Faulting<HostUserList>() : &bad[i];
        EXPECT_EQ(DSA_ERROR_EXCEPTION, p->SetUserList(list));
        EXPECT_EQ(DSA_ERROR_EXCEPTION, p->GetLastResult());
        // The tree stays as the last good list left it.
        ASSERT_EQ(1u, g_userList.m_map.size());
        // Still a group with its member, so the tree was not emptied before the new list had been
        // read completely.
        ASSERT_TRUE(g_userList.Find("staff"));
        EXPECT_TRUE(g_userList.Find("staff")->FindChild("carol"));
    }
    // Reuses the member array as a record array, which makes "carol" a top-level entry.
    const HostUserList next = {1, members};
    EXPECT_EQ(DSA_OK, p->SetUserList(&next));
    EXPECT_TRUE(g_userList.Find("carol"));
}

// A setup or an append that faults must leave the stream as it was, whichever argument is bad.
TEST_F(HostMemory, SetSourceAndAppendData) {
    const char* bad = pages.Faulting<const char>();
    // One bad pointer a row, at a different argument each time.
    const struct {
        const char *source, *type, *user;
    } cases[] = {{bad, nullptr, "alice"}, {"http://a/", bad, "alice"}, {"http://a/", nullptr, bad}};
    for (const auto& k : cases) {
        EXPECT_EQ(DSA_ERROR_EXCEPTION, p->SetSource(k.source, k.type, 0x0A000001, k.user));
        EXPECT_EQ(DSA_ERROR_EXCEPTION, p->GetLastResult());
        // Unlike a refusal by an override, a fault does not disable the object, so the setup below
        // can still succeed.
        EXPECT_TRUE(p->IsEnabled());
        // Empty even when the source was readable and a later text faulted, so all the texts have
        // to be read before one is stored.
        EXPECT_EQ("", p->m_strSource);
    }
    ASSERT_EQ(DSA_OK, p->SetSource("http://a/", nullptr, 0x0A000001, "Alice"));
    EXPECT_EQ("alice", p->m_strUser);

    ASSERT_EQ(DSA_OK, p->AppendData(reinterpret_cast<const BYTE*>("abc"), 3));
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->AppendData(pages.Second(), 16));
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->GetLastResult());
    std::memcpy(pages.BeforeBorder(2), "xy", 2);
    // Two bytes are readable and the third is not; "xy" must not stay behind in the data.
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->AppendData(pages.BeforeBorder(2), 3));  // runs into the page
    EXPECT_EQ(3u, p->m_cbData);
    ASSERT_EQ(DSA_OK, p->AppendData(reinterpret_cast<const BYTE*>("de"), 2));
    // The good bytes join up, 3 + 2, with nothing from the failed calls between them.
    EXPECT_EQ("abcde", std::string(reinterpret_cast<const char*>(p->m_pData), p->m_cbData));
}

TEST_F(HostMemory, SetConfiguration) {
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_DISCARD;
    // With no buffer and no length pointer the call returns the size it needs.
    DWORD size = p->GetConfiguration(nullptr, nullptr);
    std::vector<BYTE> blob(size);
    ASSERT_EQ(DSA_OK, p->GetConfiguration(blob.data(), &size));
    // The live value now differs from the one in the blob, so a blob that is applied in part would
    // be noticed.
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_QUARANTINE;

    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->SetConfiguration(pages.Second(), size));
    // The first bytes are readable, the rest of the claimed length is not.
    std::memcpy(pages.BeforeBorder(4), blob.data(), 4);
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->SetConfiguration(pages.BeforeBorder(4), size));
    EXPECT_EQ(DSA_ERROR_EXCEPTION, p->GetLastResult());
    EXPECT_EQ(VIRAL_QUARANTINE, theApp.m_config.m_actions[ACT_MODE]);
    EXPECT_EQ(DSA_OK, p->SetConfiguration(blob.data(), size));
    EXPECT_EQ(VIRAL_DISCARD, theApp.m_config.m_actions[ACT_MODE]);
    // theApp outlives this test, so the mode is put back for the next ones.
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_QUARANTINE;
}

TEST_F(HostMemory, Perform) {
    // Sub-method 1 is VERIFY_FILE. The 16-byte record itself is readable; only the path it points
    // to faults.
    VerifyRequest fileWithBadPath = {1, 0, 0, pages.Faulting<const char>()};
    const struct {
        int method;
        void* param;
        int length;
    } cases[] = {
        {DSA_PERFORM_VERIFY, pages.Second(), 16},    // the request
        {DSA_PERFORM_VERIFY, &fileWithBadPath, 16},  // the path it names
        {4, pages.Second(), 4},                      // the answers written back
        {DSA_PERFORM_GET_STATUS, pages.Second(), 64},
        {DSA_PERFORM_GET_STATUS, pages.BeforeBorder(8), 64},
        {DSA_PERFORM_GET_USER_FILTER, pages.Second(), 4},
    };
    // The rows cover reading the request, following its path and writing answers back. The status
    // row with 8 usable bytes out of 64 faults partway through the output.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.method);
        EXPECT_EQ(DSA_ERROR_EXCEPTION, p->Perform(k.method, k.param, k.length));
        EXPECT_EQ(DSA_ERROR_EXCEPTION, p->GetLastResult());
    }
    int answer = 0;
    // Method 4 is PERFORM_QUERY_ONE, so a 1 replaces the 0.
    EXPECT_EQ(DSA_OK, p->Perform(4, &answer, 4));
    EXPECT_EQ(1, answer);
    char status[64];
    EXPECT_EQ(DSA_OK, p->Perform(DSA_PERFORM_GET_STATUS, status, sizeof status));
}

// Outputs into memory that faults: each answers as for an exception, and the application
// lock is free at once for a stream on another thread.
TEST_F(HostMemory, OutputsIntoMemoryThatFaults) {
    // The array holds four bytes with its terminator; three are appended, which is the length
    // GetData reports at the end.
    const BYTE data[] = "abc";
    ASSERT_EQ(DSA_OK, p->SetSource("http://host/a", "text/plain", 0x0A000001, "alice"));
    ASSERT_EQ(DSA_OK, p->AppendData(data, 3));
    const DWORD blobSize = p->GetConfiguration(nullptr, nullptr);
    ASSERT_GT(blobSize, 0u);
    DWORD* badLength = pages.Faulting<DWORD>();
    char buffer[8192];
    // The calls that store their results store this one too; the others leave the last result.
    const struct {
        const char* name;
        std::function<DWORD()> call;
        // Tells whether the call records its error as the last result.
        bool bStored;
    } cases[] = {
        {"GetConfiguration buffer", [&] { DWORD n = blobSize; return p->GetConfiguration(pages.Second(), &n); }, true},
        {"GetConfiguration length", [&] { return p->GetConfiguration(reinterpret_cast<BYTE*>(buffer), badLength); },
         true},
        {"GetConfiguration size", [&] { return p->GetConfiguration(nullptr, badLength); }, true},
        {"GetResponse buffer", [&] { DWORD n = sizeof buffer; return p->GetResponse(1, pages.Faulting<char>(), &n); },
         false},
        {"GetResponse length", [&] { return p->GetResponse(2, buffer, badLength); }, false},
        {"GetData buffer", [&] { DWORD n = sizeof buffer; return p->GetData(pages.Second(), &n); }, false},
        {"GetData length", [&] { return p->GetData(reinterpret_cast<BYTE*>(buffer), badLength); }, false},
        {"GetPluginInfo", [&] { return p->GetPluginInfo(pages.Faulting<PluginInfo>()); }, true},
    };
    const DWORD timeout = theApp.m_dwLockTimeout;
    // The start value is 300000. The old value is kept so that it can be restored after the loop.
    theApp.m_dwLockTimeout = 200;  // a lock left held fails the stream below instead of hanging
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Sets the last result to 0, so a row that does not store must still read DSA_OK
        // afterwards.
        p->ClearResult(0);
        EXPECT_EQ(DSA_ERROR_EXCEPTION, k.call());
        EXPECT_EQ(k.bStored ? DSA_ERROR_EXCEPTION : DSA_OK, p->GetLastResult());
        DWORD other = 0;
        // A lock that its owner may take again would let this thread through even if a failed call
        // had kept it, so another thread has to try. Its user needs no entry in the list, because
        // SetUp applies the settings to all users.
        std::thread stream([&] {
            ZanthorDataScanningInterface* q = theApp.InterfaceAdd();
            other = q ? q->SetSource("http://host/b", "text/plain", 0x0A000002, "bob") : 0;
            if (q) q->Release();
        });
        // The thread writes to locals of this loop, so it has to end before "other" is read.
        stream.join();
        EXPECT_EQ(DSA_OK, other);
    }
    theApp.m_dwLockTimeout = timeout;
    // The same calls into good memory work.
    DWORD n = blobSize;
    EXPECT_EQ(DSA_OK, p->GetConfiguration(reinterpret_cast<BYTE*>(buffer), &n));
    n = sizeof buffer;
    EXPECT_EQ(DSA_OK, p->GetData(reinterpret_cast<BYTE*>(buffer), &n));
    // The length goes in as the buffer's capacity and comes back as the number of bytes written.
    EXPECT_EQ(3u, n);
    n = sizeof buffer;
    EXPECT_EQ(DSA_OK, p->GetResponse(2, buffer, &n));
    // No "##" is left in the finished response text.
    EXPECT_EQ(std::string::npos, std::string(buffer, n).find("##"));
}

}  // namespace
