#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <set>
#include <vector>

#include "AllocationFailure.h"
#include "EngineTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/settings/UserList.h"

namespace {

constexpr DWORD kEscaped = 0xE5CA9ED;  // stands for an exception that left the call

// The calls below run with the first, the second, ... allocation failing until a run asks for
// fewer, and once more with every allocation failing. Debug logging is on, so that the traces
// allocate too. No exception may leave a call, and every result must be one of the call's own.
class AllocationFailureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(InitialiseFrom("probe"));
        theApp.LoadDefaultResponses();
        theApp.m_bLogDebug = 1;
        ProbeScan infected = CProbe::Completing(SCAN_INFECTED, "Some.Threat");
        probe.SetScan(&infected);
    }
    void TearDown() override {
        StopFailingAllocations();
        for (ZanthorDataScanningInterface* p : objects) p->Release();
        theApp.m_config.m_responses.m_map.clear();
        theApp.UnloadEngine();
        ClearPluginRegistry();
        EngineTest::TearDown();
    }

    ZanthorDataScanningInterface* Stream(bool bSynchronous) {
        theApp.m_config.m_bScanSynchronous = bSynchronous;
        ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
        objects.push_back(p);
        EXPECT_EQ(DSA_OK, p->SetSource("http://host/file", "text/plain", 0x0A000001, "alice"));
        EXPECT_EQ(DSA_OK, p->AppendData(reinterpret_cast<const BYTE*>("data"), 4));
        return p;
    }

    // The distinct results of every run; kEscaped when an exception left the call.
    template <class Call, class Prepare>
    std::set<DWORD> UnderFailures(Call call, Prepare prepare) {
        std::vector<DWORD> results;
        results.reserve(10000);
        for (long nth = 1;; ++nth) {
            prepare();
            results.push_back(Run(call, nth));
            if (StopFailingAllocations() < nth || nth > 5000) break;
        }
        prepare();
        results.push_back(Run(call, 0));
        StopFailingAllocations();
        EXPECT_GT(results.size(), 2u) << "the call allocates nothing";
        return std::set<DWORD>(results.begin(), results.end());
    }
    template <class Call>
    std::set<DWORD> UnderFailures(Call call) {
        return UnderFailures(call, [] {});
    }
    template <class Call>
    static DWORD Run(Call& call, long nth) {
        DWORD result;
        FailAllocations(nth);
        try {
            result = call();
        } catch (...) {
            result = kEscaped;
        }
        StopFailingAllocations();
        return result;
    }
    // Runs the call with the first, the second, ... allocation failing until a run asks for
    // fewer, and once with every one failing; the check sees each run's result and state,
    // with allocations working again.
    template <class Call, class Check>
    static void EachFailure(Call call, Check check) {
        for (long nth = 1;; ++nth) {
            DWORD result = Run(call, nth);
            bool bLast = StopFailingAllocations() < nth || nth > 5000;
            SCOPED_TRACE(nth);
            check(result);
            if (bLast) break;
        }
        check(Run(call, 0));
    }
    static void ExpectWithin(const std::set<DWORD>& results, const std::set<DWORD>& allowed) {
        for (DWORD r : results) EXPECT_TRUE(allowed.count(r)) << std::hex << "0x" << r;
    }

    std::vector<ZanthorDataScanningInterface*> objects;
};

TEST_F(AllocationFailureTest, SourceSetup) {
    ZanthorDataScanningInterface* p = Stream(true);
    ExpectWithin(UnderFailures([&] { return p->SetSource("http://host/other", "text/html", 0x0A000002, "Bob"); }),
                 {DSA_OK, DSA_ERROR_EXCEPTION});
}

TEST_F(AllocationFailureTest, ScansInBothModes) {
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synchronous" : "asynchronous");
        ZanthorDataScanningInterface* p = Stream(sync);
        std::set<DWORD> results = UnderFailures([&] { return p->Verify(); });
        ExpectWithin(results, {DSA_RESULT_REJECT_QUARANTINE, DSA_ERROR_REJECTED_ABORT});
        EXPECT_TRUE(results.count(DSA_ERROR_REJECTED_ABORT));  // some allocation was the scan's own
    }
}

TEST_F(AllocationFailureTest, ResponsePage) {
    ZanthorDataScanningInterface* p = Stream(true);
    ASSERT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->Verify());
    char page[4096];
    for (int type : {1, 2}) {
        ExpectWithin(UnderFailures(
                         [&] {
                             DWORD length = sizeof page;
                             return p->GetResponse(type, page, &length);
                         },
                         [&] {
                             p->m_strHtmlPage.Empty();
                             p->m_strTextPage.Empty();
                         }),
                     {DSA_OK, DSA_ERROR_EXCEPTION});
    }
}

TEST_F(AllocationFailureTest, ConfigurationExchange) {
    ZanthorDataScanningInterface* p = Stream(true);
    DWORD size = p->GetConfiguration(nullptr, nullptr);
    std::vector<BYTE> blob(size);
    ASSERT_EQ(DSA_OK, p->GetConfiguration(blob.data(), &size));
    ExpectWithin(UnderFailures([&] { return p->GetConfiguration(nullptr, nullptr); }), {size, DSA_ERROR_EXCEPTION});
    std::vector<BYTE> buffer(size);
    ExpectWithin(UnderFailures([&] {
                     DWORD capacity = size;
                     return p->GetConfiguration(buffer.data(), &capacity);
                 }),
                 {DSA_OK, DSA_ERROR_EXCEPTION});
    ExpectWithin(UnderFailures([&] { return p->SetConfiguration(blob.data(), size); }), {DSA_OK, DSA_ERROR_EXCEPTION});
}

// The interface leaves the registry however its traces fare, and the count stays true.
TEST_F(AllocationFailureTest, Release) {
    Stream(true);  // the log target
    ZanthorDataScanningInterface* p = nullptr;
    int before = 0;
    std::set<DWORD> results = UnderFailures(
        [&] {
            p->Release();
            return DWORD(theApp.m_nInterfaces == before - 1 ? DSA_OK : DSA_ERROR_FAILED);
        },
        [&] {
            p = theApp.InterfaceAdd();
            ASSERT_TRUE(p);
            ASSERT_EQ(DSA_OK, p->SetSource("http://host/", nullptr, 0x0A000003, "carol"));
            before = theApp.m_nInterfaces;
        });
    ExpectWithin(results, {DSA_OK});
}

// A page that could not be built is neither served nor kept: the next call builds it whole.
TEST_F(AllocationFailureTest, ResponsePageIsWholeOrNone) {
    ZanthorDataScanningInterface* p = Stream(true);
    ASSERT_EQ(DSA_RESULT_REJECT_QUARANTINE, p->Verify());
    char page[4096];
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        EachFailure(
            [&] {
                p->m_strHtmlPage.Empty();
                p->m_strTextPage.Empty();
                DWORD length = sizeof page - 1;
                DWORD result = p->GetResponse(type, page, &length);
                if (result == DSA_OK) page[length] = 0;
                return result;
            },
            [&](DWORD result) {
                ASSERT_TRUE(result == DSA_OK || result == DSA_ERROR_EXCEPTION) << std::hex << result;
                if (result == DSA_OK) {
                    ASSERT_EQ(nullptr, std::strstr(page, "##")) << page;
                }
                const CString& kept = type == 1 ? p->m_strHtmlPage : p->m_strTextPage;
                ASSERT_EQ(-1, kept.Find("##"));
                DWORD length = sizeof page - 1;
                ASSERT_EQ(DSA_OK, p->GetResponse(type, page, &length));
                page[length] = 0;
                ASSERT_EQ(nullptr, std::strstr(page, "##")) << page;
                ASSERT_NE(nullptr, std::strstr(page, "Some.Threat"));
            });
    }
}

// A user list that fails part-way leaves the tree, and so every selection, as it was.
TEST_F(AllocationFailureTest, UserListKeepsEverySelection) {
    theApp.m_config.m_bApplyToAllUsers = 0;
    theApp.m_config.m_bSelectNewUsers = 0;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("user" + std::to_string(i));
    std::vector<HostUserRecord> records;
    for (const std::string& name : names) records.push_back({name.c_str(), "", 0, 0, 0, 0, nullptr});
    HostUserRecord member = {"member", "", 0, 0, 0, 0, nullptr};
    const HostUserRecord* members[] = {&member};
    records.push_back({"group", "", 1, 0, 0, 1, members});
    std::vector<const HostUserRecord*> pointers;
    for (const HostUserRecord& r : records) pointers.push_back(&r);
    const HostUserList list = {DWORD(pointers.size()), pointers.data()};
    ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
    objects.push_back(p);
    ASSERT_EQ(DSA_OK, p->SetUserList(&list));
    for (const std::string& name : names) g_userList.Find(name.c_str())->m_nState = 1;

    EachFailure([&] { return p->SetUserList(&list); },
                [&](DWORD result) {
                    ASSERT_TRUE(result == DSA_OK || result == DSA_ERROR_EXCEPTION) << std::hex << result;
                    ASSERT_EQ(records.size(), g_userList.m_map.size());
                    for (const std::string& name : names) ASSERT_EQ(1, g_userList.Find(name.c_str())->m_nState) << name;
                    ASSERT_EQ(1u, g_userList.Find("group")->m_members.size());
                });
    g_userList.RemoveAll();
}

// A configuration setup that runs out of memory leaves the old settings and the old registry,
// or brings the new ones to both: never a mix.
TEST_F(AllocationFailureTest, ConfigurationIsOldOrNewNeverAMix) {
    ZanthorDataScanningInterface* p = Stream(true);
    auto fetch = [&] {
        std::vector<BYTE> blob(p->GetConfiguration(nullptr, nullptr));
        DWORD size = DWORD(blob.size());
        EXPECT_EQ(DSA_OK, p->GetConfiguration(blob.data(), &size));
        return blob;
    };
    theApp.m_config.m_actions[ACT_MODE] = VIRAL_DISCARD;
    theApp.m_config.m_overrides = {{"http://trusted.example", 1, 3, 1}, {"text/plain", 2, 0, 0}};
    theApp.m_config.m_proxy.SetPassword("secret");
    for (const char* name : {"ann", "ben", "cat"}) g_userList.Add(name, "", 0, 1, 0, 0);
    const std::vector<BYTE> newBlob = fetch();
    ASSERT_EQ(DSA_OK, p->SetConfiguration(newBlob.data(), DWORD(newBlob.size())));
    const std::string newRegistry = PluginRegistryExport();

    theApp.m_config.m_actions[ACT_MODE] = VIRAL_QUARANTINE;
    theApp.m_config.m_overrides.clear();
    theApp.m_config.m_responses.m_map.erase(1);
    theApp.m_config.m_proxy.SetPassword("");
    g_userList.RemoveAll();
    g_userList.Add("dan", "", 0, 0, 0, 0);
    const std::vector<BYTE> oldBlob = fetch();
    ASSERT_EQ(DSA_OK, p->SetConfiguration(oldBlob.data(), DWORD(oldBlob.size())));
    const std::string oldRegistry = PluginRegistryExport();
    ASSERT_NE(oldRegistry, newRegistry);

    int nNew = 0;
    EachFailure([&] { return p->SetConfiguration(newBlob.data(), DWORD(newBlob.size())); },
                [&](DWORD result) {
                    ASSERT_TRUE(result == DSA_OK || result == DSA_ERROR_EXCEPTION) << std::hex << result;
                    const std::vector<BYTE> live = fetch();
                    const std::string registry = PluginRegistryExport();
                    if (result == DSA_OK) {
                        ASSERT_EQ(newBlob, live);
                        ASSERT_EQ(newRegistry, registry);
                        ++nNew;
                        ASSERT_EQ(DSA_OK, p->SetConfiguration(oldBlob.data(), DWORD(oldBlob.size())));
                    } else {
                        ASSERT_EQ(oldBlob, live);
                        ASSERT_EQ(oldRegistry, registry);
                    }
                });
    EXPECT_GT(nNew, 0);
    g_userList.RemoveAll();
}

}  // namespace
