// Short, damaged and random blobs: the reader never faults, never keeps a foreign pointer,
// ends every list at the end of the data, and leaves the application lock free. A console
// takes a short blob as far as it goes; the service refuses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ConfigTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "common/Registry.h"

namespace {

CBlob Head() { return ScanHead({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0}, 0x1000, 0); }

// The seven logging switches, all on.
CBlob SwitchesOn() {
    CBlob b;
    for (int i = 0; i < 7; ++i) b.Dword(1);
    return b;
}

// What follows the override list in a whole blob: no templates, the switches and a proxy.
CBlob TailAfterOverrides() {
    CBlob b;
    b.Dword(0).Append(SwitchesOn()).Raw(std::vector<BYTE>(24, 0));
    return b.Text("px").Text("").Text("");
}

DWORD Apply(const std::vector<BYTE>& blob) {
    InterfacePtr p = NewInterface();
    return p->SetConfiguration(blob.data(), DWORD(blob.size()));
}

// Answers, from a thread of its own, whether the application lock can be taken at once.
class CLockProbe {
public:
    CLockProbe()
        : m_hAsk(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
          m_hAnswer(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
          m_thread([this] { Run(); }) {}
    ~CLockProbe() {
        m_bStop = true;
        ::SetEvent(m_hAsk);
        m_thread.join();
        ::CloseHandle(m_hAsk);
        ::CloseHandle(m_hAnswer);
    }

    bool LockIsFree() {
        ::SetEvent(m_hAsk);
        ::WaitForSingleObject(m_hAnswer, INFINITE);
        return m_bFree;
    }

private:
    void Run() {
        for (;;) {
            ::WaitForSingleObject(m_hAsk, INFINITE);
            if (m_bStop) return;
            m_bFree = ::WaitForSingleObject(theApp.m_hLock, 0) == WAIT_OBJECT_0;
            if (m_bFree) ::ReleaseMutex(theApp.m_hLock);
            ::SetEvent(m_hAnswer);
        }
    }

    HANDLE m_hAsk;
    HANDLE m_hAnswer;
    volatile bool m_bStop = false;
    volatile bool m_bFree = false;
    std::thread m_thread;
};

using ConfigDamage = ConfigTest;

TEST_F(ConfigDamage, ConsoleShortOverrideListLeavesOneEmptyDisabledOverride) {
    CBlob b = Head();
    b.Dword(0).Dword(3);
    b.Text("a.example").Dword(OVERRIDE_SITE_NAME).Dword(COMPARE_CONTAINS).Byte(1);
    b.Text("b").Dword(OVERRIDE_FILE_NAME).Dword(COMPARE_ENDS_WITH).Byte(1);
    BecomeConsole(true);

    ASSERT_EQ(DSA_OK, Apply(b.bytes));

    const CPluginConfig& c = theApp.m_config;
    ASSERT_EQ(3u, c.m_overrides.size());
    EXPECT_EQ("b", std::next(c.m_overrides.begin())->m_strLocation);
    const COverride& third = c.m_overrides.back();
    EXPECT_EQ("", third.m_strLocation);
    EXPECT_EQ(0, third.m_nType);
    EXPECT_EQ(0, third.m_nComparison);
    EXPECT_EQ(0, third.m_bEnabled);
    EXPECT_TRUE(c.m_responses.m_map.empty());
    EXPECT_EQ(0, theApp.m_bLoggingEnabled);
    EXPECT_EQ("", c.m_proxy.m_strAddress);
}

TEST_F(ConfigDamage, OverrideWithoutLocationLetsNothingThrough) {
    CBlob b = Head();
    b.Dword(0).Dword(1);
    b.Text("").Dword(OVERRIDE_FILE_NAME).Dword(COMPARE_ENDS_WITH).Byte(1).Append(TailAfterOverrides());
    ASSERT_EQ(DSA_OK, Apply(b.bytes));
    ASSERT_EQ(1u, theApp.m_config.m_overrides.size());

    InterfacePtr p = NewInterface();
    p->m_strSource = "http://a.example/setup.exe";
    EXPECT_EQ(DSA_OK, p->CheckOverrides());
}

TEST_F(ConfigDamage, CountsBeyondTheDataEndWithIt) {
    CBlob fullTemplate;
    fullTemplate.Dword(4).Text("Four").Text("t").Text("b").Text("T").Text("B");
    const struct {
        const char* name;
        CBlob blob;
        size_t users, overrides, templates;
    } cases[] = {
        {"users", Head().Dword(0xFFFFFFFF), 1, 0, 0},
        {"overrides", Head().Dword(0).Dword(0xFFFFFFFF).Text("a"), 0, 2, 0},
        {"templates", Head().Dword(0).Dword(0).Dword(0xFFFFFFFF).Byte(1).Byte(2).Byte(3), 0, 0, 1},
        {"templates after a row", Head().Dword(0).Dword(0).Dword(0x7FFFFFFF).Append(fullTemplate), 0, 0, 2},
    };
    BecomeConsole(true);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(DSA_OK, Apply(t.blob.bytes));
        EXPECT_EQ(t.users, g_userList.m_map.size());
        EXPECT_EQ(t.overrides, theApp.m_config.m_overrides.size());
        EXPECT_EQ(t.templates, theApp.m_config.m_responses.m_map.size());
    }
    EXPECT_EQ("Four", theApp.m_config.m_responses.m_map.at(4).m_name);
}

TEST_F(ConfigDamage, RepeatedNameUpdatesTheEntryAddedBefore) {
    CBlob b = Head();
    b.Dword(3);
    b.Text("staff").Byte(1).Byte(0).Byte(1).Dword(9);
    b.Text("bob").Byte(0).Byte(1).Byte(0).Dword(2);
    b.Text("staff").Byte(0).Byte(0).Byte(1).Dword(4);
    g_userList.Add("old", "gone", 0, 1, 0, 0);
    BecomeConsole(true);

    ASSERT_EQ(DSA_OK, Apply(b.bytes));

    ASSERT_EQ(2u, g_userList.m_map.size());
    const CUserEntry* staff = g_userList.Find("staff");
    EXPECT_EQ(0, staff->m_nState);
    EXPECT_EQ(1, staff->m_bGroup);
    EXPECT_EQ(4, staff->m_hostValue);
    EXPECT_EQ(1, g_userList.Find("bob")->m_hostFlag);
}

TEST_F(ConfigDamage, ProxyBlockNeverHoldsTheWritersPointers) {
    // Use 1, auto-detect 0, port 3128, bypass, auth and NTLM on; the slots hold stray addresses.
    const std::vector<BYTE> block = {1,    0,    0xEE, 0xEE, 0xEF, 0xBE, 0xAD, 0xDE, 0x38, 0x0C, 0, 0,
                                     0x78, 0x56, 0x34, 0x12, 0x0D, 0xF0, 0xAD, 0x0B, 1,    1,    1, 0};
    CBlob settings = Head().Dword(0).Dword(0).Dword(0).Append(SwitchesOn());
    const struct {
        const char* name;
        CBlob blob;
        int port;
        const char* address;
    } cases[] = {
        {"whole", CBlob(settings).Raw(block).Text("px.example").Text("pw").Text("me"), 3128, "px.example"},
        {"ends after the block", CBlob(settings).Raw(block), 3128, ""},
        {"ends inside the block", CBlob(settings).Raw(std::vector<BYTE>(block.begin(), block.begin() + 10)), 80, ""},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        ResetApplication();
        BecomeConsole(true);  // which takes the blobs that end early
        ASSERT_EQ(DSA_OK, Apply(t.blob.bytes));
        const CUpdaterProxy& proxy = theApp.m_config.m_proxy;
        EXPECT_EQ(t.port, proxy.m_block.nPort);
        EXPECT_EQ(t.address, proxy.m_strAddress);
        EXPECT_EQ(proxy.m_strAddress.c_str(), proxy.m_block.pszAddress);
        EXPECT_EQ(proxy.m_strPassword.c_str(), proxy.m_block.pszPassword);
        EXPECT_EQ(proxy.m_strLoginName.c_str(), proxy.m_block.pszLoginName);
    }
    EXPECT_EQ(1, theApp.m_config.m_proxy.m_block.bAutoDetect);  // the last case kept the block
}

// A few thousand blobs, random or cut from real ones, through both kinds of instance.
TEST_F(ConfigDamage, RandomAndTruncatedBlobs) {
    SetRichSettings();
    SetEngineReport();
    const std::vector<BYTE> serviceBlob = FetchBlob(NewInterface().get());
    BecomeConsole(true);
    const std::vector<BYTE> consoleBlob = FetchBlob(NewInterface().get());
    ASSERT_FALSE(serviceBlob.empty());
    ASSERT_FALSE(consoleBlob.empty());

    std::mt19937 rng(0x5EED);
    auto below = [&](size_t n) { return size_t(rng() % n); };
    const DWORD kCounts[] = {0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x10000, 3};
    auto damaged = [&](int round) {
        std::vector<BYTE> blob = below(2) ? serviceBlob : consoleBlob;
        switch (round % 4) {
            case 0:  // cut anywhere
                blob.resize(1 + below(blob.size()));
                break;
            case 1:  // a few bytes changed
                for (size_t n = 1 + below(8); n; --n) blob[below(blob.size())] = BYTE(rng());
                break;
            case 2: {  // a large value at any offset, then perhaps cut
                DWORD v = kCounts[below(5)];
                size_t at = below(blob.size() - 4);
                for (int i = 0; i < 4; ++i) blob[at + i] = BYTE(v >> (8 * i));
                if (below(2)) blob.resize(at + 4 + below(blob.size() - at - 4));
                break;
            }
            default:  // noise
                blob.resize(1 + below(600));
                for (BYTE& b : blob) b = BYTE(rng());
        }
        return blob;
    };

    RecordingSink sink;  // lines that random switches let through stay in memory
    CLockProbe probe;
    for (int round = 0; round < 3300; ++round) {
        SCOPED_TRACE(round);
        const bool service = round >= 3000;  // the service also saves what it read
        BecomeConsole(!service);
        std::vector<BYTE> blob = damaged(round);
        InterfacePtr p = NewInterface();
        ASSERT_TRUE(p);
        DWORD result = p->SetConfiguration(blob.data(), DWORD(blob.size()));
        if (service)
            ASSERT_TRUE(result == DSA_OK || result == DSA_ERROR_FAILED) << std::hex << result;
        else
            ASSERT_EQ(DSA_OK, result);
        ASSERT_TRUE(probe.LockIsFree());
        const CUpdaterProxy& proxy = theApp.m_config.m_proxy;
        ASSERT_EQ(proxy.m_strAddress.c_str(), proxy.m_block.pszAddress);
        ASSERT_EQ(proxy.m_strPassword.c_str(), proxy.m_block.pszPassword);
        ASSERT_EQ(proxy.m_strLoginName.c_str(), proxy.m_block.pszLoginName);
        // Whatever arrived can be sent on again; with no engine to refresh, both passes agree.
        theApp.m_config.m_nEngineState = ENGINE_NONE;
        ASSERT_FALSE(FetchBlob(p.get()).empty());
        ASSERT_TRUE(probe.LockIsFree());
        sink.Clear();
    }
}

}  // namespace
