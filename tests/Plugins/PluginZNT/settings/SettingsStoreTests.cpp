/*
 * Checks how the application object's settings move between memory and the registry. Tests put
 * values into `theApp`, `g_userList` or the registry, call the load and save methods, then inspect
 * the other side through small readers that go to the registry directly. `theApp`, `g_userList`
 * and the plugin's registry keys are shared by the whole process, so the fixture resets them
 * around each test. Many tests first plant a wrong or stale value, so that an expectation can hold
 * only if the call under test really replaced it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/ProtectedValue.h"
#include "Plugins/PluginZNT/settings/SettingsSnapshot.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "PluginTestSupport.h"
#include "common/RegKeyEnum.h"
#include "common/Registry.h"

namespace {

const HKEY kRoot = HKEY_LOCAL_MACHINE;
// These strings are built at run time in the order they are declared, so K has to stay above the
// constants that append to it.
const std::string K = kPluginKey;
const std::string kAccess = K + "\\AccessRights";
const std::string kOverrides = K + "\\Custom Overrides";
const std::string kResponses = K + "\\Custom Responses";
const std::string kLogging = K + "\\Logging";
const std::string kProxy = K + "\\UpdaterProxySettings";
const std::string kUrlList = K + "\\Update URL List";

// Lists direct children only, in whatever order the enumerator delivers them. Each name is copied
// into a string before the next call to Next, so the result doesn't depend on how long the
// returned pointer stays valid.
std::vector<std::string> Subkeys(const std::string& key) {
    std::vector<std::string> names;
    CRegKeyEnum e(kRoot, key.c_str());
    for (const char* p = e.Next(); p; p = e.Next()) names.push_back(p);
    return names;
}

// The comparison is exact, letter case included, although the registry itself ignores case when it
// looks up a key. A key saved with different capitals therefore counts as absent here.
bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The unusual default tells a missing value apart from a stored 0; an expectation of 0xDEADBEEF
// means that the value must not exist.
DWORD Dword(const std::string& key, const char* name) { return RegReadDWORD(kRoot, key.c_str(), name, 0xDEADBEEF); }
// The marker default separates a value that is absent from one that is stored as an empty string.
std::string Text(const std::string& key, const char* name) {
    return RegReadString(kRoot, key.c_str(), name, "<missing>").ToStdString();
}

// The value's type and raw bytes as stored.
DWORD RawValue(const std::string& key, const char* name, std::vector<BYTE>* bytes) {
    HKEY h = nullptr;
    // A key that can't be opened yields REG_NONE and leaves the caller's buffer untouched.
    if (RegOpenKeyExA(kRoot, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return REG_NONE;
    DWORD type = REG_NONE, cb = 0;
    // The first query passes no buffer and only obtains the size; the second fetches the data into
    // a buffer of exactly that size. Nothing is converted, so callers see protected data as it
    // lies in the registry.
    RegQueryValueExA(h, name, nullptr, &type, nullptr, &cb);
    bytes->assign(cb, 0);
    RegQueryValueExA(h, name, nullptr, &type, bytes->data(), &cb);
    RegCloseKey(h);
    return type;
}

// Finds the text only where its characters lie next to one another, one byte each. An empty text
// counts as found in any buffer that holds data.
bool ContainsBytes(const std::vector<BYTE>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Cleans up both before and after a test: the first protects against keys left by a run that was
// aborted, the second leaves nothing behind for other tests in the process.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        ClearPluginRegistry();
        ResetApplication();
    }
    void TearDown() override {
        ResetApplication();
        ClearPluginRegistry();
    }
};

TEST_F(SettingsStore, EmptyRegistryGivesTheDefaultsAndWritesNothing) {
    CPluginConfig& c = theApp.m_config;
    // The values set here differ from the defaults expected below, for example heuristic level
    // 0x8000 against 0x2000 and 9 engines against 2. A load that skipped a field because its
    // registry value is absent would leave the planted value and fail.
    c.m_bScanPacked = 0;
    c.m_bScanSynchronous = 0;
    c.m_nHeuristicLevel = 0x8000;
    c.m_actions[ACT_CLEANED] = 0;
    c.m_actions[ACT_INFECTED] = 1;
    c.m_actions[ACT_SKIPPED] = 2;  // carried only in the blob
    c.m_bApplyToAllUsers = 0;
    c.m_overrides.push_back(COverride());
    theApp.m_bLogDebug = 1;
    theApp.m_bLoggingEnabled = 0;
    theApp.m_nEngines = 9;
    c.m_proxy.SetAddress("proxy.example");  // proxy values default to what the object holds
    c.m_proxy.m_block.nPort = 3128;

    // The result reports whether user entries were found, not whether reading succeeded;
    // UserEntriesOnLoad shows it staying false while another value under the same key is read.
    EXPECT_FALSE(theApp.LoadSettings());

    EXPECT_EQ(1, theApp.m_nAutoRefresh);
    EXPECT_EQ(2, theApp.m_nEngines);
    EXPECT_EQ(0, theApp.m_nQueues);
    EXPECT_EQ(0, theApp.m_bSessionLoggingCapable);
    EXPECT_EQ(1, c.m_bScanPacked);
    EXPECT_EQ(1, c.m_bScanArchives);
    EXPECT_EQ(1, c.m_bScanEmailDatabase);
    EXPECT_EQ(1, c.m_bScanEmailPlain);
    EXPECT_EQ(0, c.m_bScanHeuristic);
    EXPECT_EQ(0, c.m_bScanRedundant);
    EXPECT_EQ(1, c.m_bScanSynchronous);
    EXPECT_EQ(0x2000, c.m_nHeuristicLevel);
    // Indexes below ACT_SKIPPED fall back to 0, except ACT_CLEANED, which falls back to 2.
    // ACT_SKIPPED lies outside the loop because a load doesn't touch it, so it still holds the 2
    // planted above.
    for (int i = 0; i < ACT_SKIPPED; ++i) EXPECT_EQ(i == ACT_CLEANED ? 2 : 0, c.m_actions[i]) << i;
    EXPECT_EQ(2, c.m_actions[ACT_SKIPPED]);
    EXPECT_EQ(1, c.m_bApplyToAllUsers);
    EXPECT_TRUE(g_userList.m_map.empty());
    EXPECT_TRUE(c.m_overrides.empty());
    EXPECT_EQ(10u, c.m_responses.m_map.size());
    EXPECT_EQ(1, theApp.m_bLoggingEnabled);
    EXPECT_EQ(1, theApp.m_bLogRequestBlocked);
    EXPECT_EQ(1, theApp.m_bLogDatabaseUpdates);
    EXPECT_EQ(1, theApp.m_bLogConfigChanges);
    EXPECT_EQ(0, theApp.m_bLogDebug);
    EXPECT_EQ(0, theApp.m_bLogRequestAllowed);
    EXPECT_EQ("proxy.example", c.m_proxy.m_strAddress);
    EXPECT_EQ(3128, c.m_proxy.m_block.nPort);
    EXPECT_EQ(1, c.m_proxy.m_block.bAutoDetect);
    EXPECT_EQ("", c.m_proxy.m_strPassword);
    // Both sides are character pointers, so this compares addresses, not text. The block has to
    // point into the string's current buffer; a pointer kept from before a reassignment could
    // dangle.
    EXPECT_EQ(c.m_proxy.m_strAddress.c_str(), c.m_proxy.m_block.pszAddress);
    // Opening a key for reading must not create it, and filling in the ten built-in responses must
    // not write them out either.
    EXPECT_FALSE(RegKeyExists(kRoot, kPluginKey));
}

// The rich settings, with those that only the registry carries.
void SetEverySetting() {
    SetRichSettings();
    theApp.m_nEngines = 4;
    theApp.m_nQueues = 3;
    theApp.m_config.m_strEngineFolder = "C:\\Engine\\bin\\";
}

TEST_F(SettingsStore, SaveWritesTheLayout) {
    SetEverySetting();
    // Plants a key that the save has to remove; its absence is checked below.
    RegWriteDWORD(kRoot, (kUrlList + "\\0").c_str(), "x", 1);
    theApp.SaveSettings();

    EXPECT_EQ(4u, Dword(K, "Engines"));
    EXPECT_EQ(3u, Dword(K, "Queues"));
    EXPECT_EQ(0u, Dword(K, "ScanPacked"));
    EXPECT_EQ(1u, Dword(K, "ScanHeuristic"));
    EXPECT_EQ(1u, Dword(K, "ScanRedundant"));
    EXPECT_EQ(0x8000u, Dword(K, "HeuristicLevel"));
    EXPECT_EQ(0u, Dword(K, "ScanSynchronous"));
    EXPECT_EQ(3u, Dword(K, "ViralHandling"));
    // The stored actions follow the pattern index modulo 3, which the round trip checks over the
    // whole range: 5 % 3 and 11 % 3 both give 2.
    EXPECT_EQ(2u, Dword(K, "HandleCleaned"));  // index 5
    EXPECT_EQ(2u, Dword(K, "HandleAccessDenied"));  // index 11
    EXPECT_EQ(0xDEADBEEFu, Dword(K, "AutoRefresh"));  // only read
    EXPECT_EQ("C:\\Engine\\bin\\", Text(K, "EngineFolder"));
    EXPECT_FALSE(RegKeyExists(kRoot, kUrlList.c_str()));

    EXPECT_EQ(0u, Dword(kAccess, "Apply to all users"));
    // The key prefix is compared letter for letter, so its spelling is part of the stored layout
    // and can't be changed in the writer alone.
    EXPECT_EQ((std::vector<std::string>{"Receipient0", "Receipient1", "Receipient2"}), Subkeys(kAccess));
    // Capitals sort before small letters in byte order: 'S' is 0x53, 'Z' 0x5A and 'b' 0x62. The
    // numbering of the keys follows that order, so "bob" comes last.
    const char* const names[] = {"Staff", "Zed", "bob"};  // byte order of the names
    for (int n = 0; n < 3; ++n) EXPECT_EQ(names[n], Text(kAccess + "\\Receipient" + std::to_string(n), "Name"));
    // Group and State are saved as the raw integer 5. Reducing them to 0 or 1 happens on load,
    // where the round trip reads both back as 1.
    EXPECT_EQ(5u, Dword(kAccess + "\\Receipient0", "Group"));
    EXPECT_EQ("The staff", Text(kAccess + "\\Receipient0", "Description"));
    EXPECT_TRUE(Subkeys(kAccess + "\\Receipient0").empty());  // members are not stored
    EXPECT_EQ(5u, Dword(kAccess + "\\Receipient0", "State"));

    EXPECT_EQ((std::vector<std::string>{"Override0", "Override1"}), Subkeys(kOverrides));
    EXPECT_EQ("http://trusted.example", Text(kOverrides + "\\Override0", "Location"));
    EXPECT_EQ(1u, Dword(kOverrides + "\\Override0", "Type"));
    EXPECT_EQ(3u, Dword(kOverrides + "\\Override0", "Comparison"));
    EXPECT_EQ(0u, Dword(kOverrides + "\\Override1", "Enabled"));

    std::vector<std::string> responses = Subkeys(kResponses);
    // Just the templates present in the map are written; the built-in ones aren't added on save.
    // The keys are looked up by name so that the test doesn't rely on their order.
    EXPECT_EQ(2u, responses.size());
    EXPECT_TRUE(Has(responses, "My infected"));
    EXPECT_TRUE(Has(responses, "Denied"));
    const std::string infected = kResponses + "\\My infected";
    EXPECT_EQ(1u, Dword(infected, "Code"));
    EXPECT_EQ("My infected", Text(infected, "Descript"));
    EXPECT_EQ("T0 ##VIRUS##", Text(infected, "Text Header"));
    EXPECT_EQ("B0\r\nline", Text(infected, "Text Body"));
    EXPECT_EQ("T1", Text(infected, "HTML Header"));
    EXPECT_EQ("<b>B1</b>", Text(infected, "HTML Body"));

    // 0x1A is 0x02 + 0x08 + 0x10, for the three switches that the round trip reads back as set:
    // database updates, debug and allowed requests.
    EXPECT_EQ(0x1Au, Dword(kLogging, "Options"));
    EXPECT_EQ(0u, Dword(kLogging, "Enabled"));

    EXPECT_EQ(1u, Dword(kProxy, "Use"));
    EXPECT_EQ(0u, Dword(kProxy, "AutoDetect"));
    EXPECT_EQ(1u, Dword(kProxy, "BypassLocal"));
    EXPECT_EQ(1u, Dword(kProxy, "RequiresAuth"));
    EXPECT_EQ(1u, Dword(kProxy, "UseNtlm"));
    EXPECT_EQ(8080u, Dword(kProxy, "Port"));
    EXPECT_EQ("proxy.example", Text(kProxy, "Address"));
    EXPECT_EQ("svc-update", Text(kProxy, "LoginName"));
    std::vector<BYTE> stored;
    EXPECT_EQ(DWORD(REG_BINARY), RawValue(kProxy, "Password", &stored));
    EXPECT_FALSE(stored.empty());
    EXPECT_FALSE(ContainsBytes(stored, "Pa55-w0rd!"));
    // The shorter prefix also catches a password of which only a part was left readable.
    EXPECT_FALSE(ContainsBytes(stored, "Pa55"));
}

TEST_F(SettingsStore, RoundTripOfEverySetting) {
    SetEverySetting();
    theApp.SaveSettings();
    // Planted after the save this time, so its disappearance further down proves that a load
    // removes the key too.
    RegWriteDWORD(kRoot, (kUrlList + "\\0").c_str(), "x", 1);
    // Memory is wiped here, so what the checks find must have come from the registry. The stale
    // password on the next line has to be overwritten by the stored one.
    ResetApplication();
    theApp.m_config.m_proxy.SetPassword("stale");

    EXPECT_TRUE(theApp.LoadSettings());
    const CPluginConfig& c = theApp.m_config;
    EXPECT_EQ(4, theApp.m_nEngines);
    EXPECT_EQ(3, theApp.m_nQueues);
    EXPECT_EQ(0, c.m_bScanPacked);
    EXPECT_EQ(0, c.m_bScanArchives);
    EXPECT_EQ(0, c.m_bScanEmailDatabase);
    EXPECT_EQ(0, c.m_bScanEmailPlain);
    EXPECT_EQ(1, c.m_bScanHeuristic);
    EXPECT_EQ(1, c.m_bScanRedundant);
    EXPECT_EQ(0x8000, c.m_nHeuristicLevel);
    EXPECT_EQ(0, c.m_bScanSynchronous);
    EXPECT_EQ(VIRAL_CUSTOM, c.m_actions[ACT_MODE]);
    for (int i = ACT_NOT_SCANNED; i <= ACT_ACCESS_DENIED; ++i) EXPECT_EQ(i % 3, c.m_actions[i]) << i;
    EXPECT_EQ(0, c.m_actions[ACT_SKIPPED]);  // not stored
    EXPECT_EQ(0, c.m_bApplyToAllUsers);
    EXPECT_FALSE(RegKeyExists(kRoot, kUrlList.c_str()));

    ASSERT_EQ(3u, g_userList.m_map.size());
    const CUserEntry* bob = g_userList.Find("bob");
    ASSERT_NE(nullptr, bob);
    EXPECT_EQ("Bob B.", bob->m_strDescription);
    EXPECT_EQ(0, bob->m_nState);
    EXPECT_EQ(0, bob->m_hostValue);  // not stored
    const CUserEntry* staff = g_userList.Find("Staff");
    ASSERT_NE(nullptr, staff);
    EXPECT_EQ(1, staff->m_bGroup);
    EXPECT_EQ(1, staff->m_nState);  // a stored state reads back as a switch
    EXPECT_EQ(0, staff->m_hostFlag);
    EXPECT_TRUE(staff->m_members.empty());
    EXPECT_EQ(1, g_userList.Find("Zed")->m_nState);

    ASSERT_EQ(2u, c.m_overrides.size());
    EXPECT_EQ("http://trusted.example", c.m_overrides.front().m_strLocation);
    EXPECT_EQ(OVERRIDE_SITE_NAME, c.m_overrides.front().m_nType);
    EXPECT_EQ(COMPARE_EQUALS, c.m_overrides.front().m_nComparison);
    EXPECT_EQ(1, c.m_overrides.front().m_bEnabled);
    EXPECT_EQ(OVERRIDE_CONTENT_TYPE, c.m_overrides.back().m_nType);
    EXPECT_EQ(0, c.m_overrides.back().m_bEnabled);

    // Two templates were stored, with codes 1 and 6; the load supplies the other eight from the
    // built-in table to reach ten.
    ASSERT_EQ(10u, c.m_responses.m_map.size());
    const CResponseTemplate& infected = c.m_responses.m_map.at(1);
    EXPECT_STREQ("My infected", infected.m_name);
    // Index 0 holds the plain text version and index 1 the HTML version, matching the "Text" and
    // "HTML" values in the saved layout.
    EXPECT_STREQ("T0 ##VIRUS##", infected.m_title[0]);
    EXPECT_STREQ("B0\r\nline", infected.m_body[0]);
    EXPECT_STREQ("T1", infected.m_title[1]);
    EXPECT_STREQ("<b>B1</b>", infected.m_body[1]);
    EXPECT_STREQ("Denied", c.m_responses.m_map.at(6).m_name);
    EXPECT_STREQ("Suspicious", c.m_responses.m_map.at(3).m_name);  // built-in again

    EXPECT_EQ(0, theApp.m_bLoggingEnabled);
    EXPECT_EQ(0, theApp.m_bLogRequestBlocked);
    EXPECT_EQ(1, theApp.m_bLogDatabaseUpdates);
    EXPECT_EQ(0, theApp.m_bLogConfigChanges);
    EXPECT_EQ(1, theApp.m_bLogDebug);
    EXPECT_EQ(1, theApp.m_bLogRequestAllowed);
    theApp.m_bLogDebug = 0;

    const CUpdaterProxy& proxy = c.m_proxy;
    EXPECT_EQ(1, proxy.m_block.bUse);
    EXPECT_EQ(0, proxy.m_block.bAutoDetect);
    EXPECT_EQ(1, proxy.m_block.bBypassLocal);
    EXPECT_EQ(1, proxy.m_block.bRequiresAuth);
    EXPECT_EQ(1, proxy.m_block.bUseNtlm);
    EXPECT_EQ(8080, proxy.m_block.nPort);
    EXPECT_EQ("proxy.example", proxy.m_strAddress);
    EXPECT_EQ("svc-update", proxy.m_strLoginName);
    EXPECT_EQ("Pa55-w0rd!", proxy.m_strPassword);
    // Address comparisons again: after a load each pointer in the block must follow its string to
    // the newly assigned buffer.
    EXPECT_EQ(proxy.m_strAddress.c_str(), proxy.m_block.pszAddress);
    EXPECT_EQ(proxy.m_strLoginName.c_str(), proxy.m_block.pszLoginName);
    EXPECT_EQ(proxy.m_strPassword.c_str(), proxy.m_block.pszPassword);
}

TEST_F(SettingsStore, SwitchesAndLoggingBits) {
    RegWriteDWORD(kRoot, K.c_str(), "ScanPacked", 5);
    // Any nonzero number turns a switch on and is normalised to 1. 0x100 has a zero low byte, so
    // it would read as off if the value were cut down to a byte before the test.
    RegWriteDWORD(kRoot, K.c_str(), "ScanHeuristic", 0x100);
    RegWriteDWORD(kRoot, K.c_str(), "AutoRefresh", 0);
    // This capability is read from the host's settings key, not from the plugin's own.
    RegWriteDWORD(kRoot, kHostSettingsKey, "SessionLoggingCapable", 1);
    RegWriteDWORD(kRoot, kLogging.c_str(), "Options", 0x1F);
    RegWriteDWORD(kRoot, kLogging.c_str(), "Enabled", 7);
    theApp.LoadSettings();
    EXPECT_EQ(1, theApp.m_config.m_bScanPacked);
    EXPECT_EQ(1, theApp.m_config.m_bScanHeuristic);
    EXPECT_EQ(0, theApp.m_nAutoRefresh);
    EXPECT_EQ(1, theApp.m_bSessionLoggingCapable);
    EXPECT_EQ(7, theApp.m_bLoggingEnabled);  // kept as read
    for (int* s : {&theApp.m_bLogRequestBlocked, &theApp.m_bLogDatabaseUpdates, &theApp.m_bLogConfigChanges,
                   &theApp.m_bLogDebug, &theApp.m_bLogRequestAllowed})
        EXPECT_EQ(1, *s);

    // 0xE4 is 0x80 + 0x40 + 0x20 + 0x04. Of the five bits in use, 0x01 to 0x10, only 0x04 is set,
    // which belongs to configuration changes.
    RegWriteDWORD(kRoot, kLogging.c_str(), "Options", 0xE4);  // other bits are ignored
    theApp.LoadSettings();
    EXPECT_EQ(0, theApp.m_bLogRequestBlocked);
    EXPECT_EQ(0, theApp.m_bLogDatabaseUpdates);
    EXPECT_EQ(1, theApp.m_bLogConfigChanges);
    EXPECT_EQ(0, theApp.m_bLogDebug);
    EXPECT_EQ(0, theApp.m_bLogRequestAllowed);
    EXPECT_EQ(7, theApp.m_bLoggingEnabled);
    theApp.SaveSettings();
    // Options is rebuilt from the five switches, so the unknown bits 0xE0 don't survive a save.
    // Enabled keeps its 7 because it is never reduced to a switch.
    EXPECT_EQ(0x04u, Dword(kLogging, "Options"));
    EXPECT_EQ(7u, Dword(kLogging, "Enabled"));
}

TEST_F(SettingsStore, PasswordAtRest) {
    // A password stored as an ordinary string is still accepted on load and taken as it stands.
    RegWriteString(kRoot, kProxy.c_str(), "Password", "plain-secret");
    theApp.LoadSettings();
    EXPECT_EQ("plain-secret", theApp.m_config.m_proxy.m_strPassword);
    EXPECT_EQ(theApp.m_config.m_proxy.m_strPassword.c_str(), theApp.m_config.m_proxy.m_block.pszPassword);

    theApp.SaveSettings();  // the next save protects it
    std::vector<BYTE> stored;
    EXPECT_EQ(DWORD(REG_BINARY), RawValue(kProxy, "Password", &stored));
    EXPECT_FALSE(ContainsBytes(stored, "plain-secret"));
    // Emptied first, so the text can only come back by unprotecting the stored bytes.
    theApp.m_config.m_proxy.SetPassword("");
    theApp.LoadSettings();
    EXPECT_EQ("plain-secret", theApp.m_config.m_proxy.m_strPassword);

    // An empty password is a real stored value: loading it must replace "other". That differs from
    // data that can't be read, which keeps the current password, as the last part of this test
    // shows.
    theApp.m_config.m_proxy.SetPassword("");
    theApp.SaveSettings();
    theApp.m_config.m_proxy.SetPassword("other");
    theApp.LoadSettings();
    EXPECT_EQ("", theApp.m_config.m_proxy.m_strPassword);

    // Bytes that do not unprotect on this machine leave the password as it was.
    const BYTE junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    HKEY h = RegOpenOrCreateKey(kRoot, kProxy.c_str(), FALSE);
    ASSERT_NE(nullptr, h);
    RegSetValueExA(h, "Password", 0, REG_BINARY, junk, sizeof junk);
    RegCloseKey(h);
    theApp.m_config.m_proxy.SetPassword("current");
    theApp.LoadSettings();
    EXPECT_EQ("current", theApp.m_config.m_proxy.m_strPassword);
}

TEST_F(SettingsStore, ProtectedValueRoundTrip) {
    const std::string key = K + "\\Scratch";
    // Uses a long run of one letter so that any four readable characters in a row would be noticed
    // in the stored bytes.
    const std::string secret(300, 'q');
    EXPECT_TRUE(WriteProtectedString(kRoot, key.c_str(), "V", secret));
    std::vector<BYTE> stored;
    EXPECT_EQ(DWORD(REG_BINARY), RawValue(key, "V", &stored));
    EXPECT_FALSE(ContainsBytes(stored, "qqqq"));
    EXPECT_EQ(secret, ReadProtectedString(kRoot, key.c_str(), "V", "default"));
    EXPECT_EQ("default", ReadProtectedString(kRoot, key.c_str(), "Missing", "default"));
    // A value of an unsuitable type is treated like a missing one and gives the caller's default.
    RegWriteDWORD(kRoot, key.c_str(), "Number", 5);
    EXPECT_EQ("default", ReadProtectedString(kRoot, key.c_str(), "Number", "default"));
}

TEST_F(SettingsStore, UserEntriesOnLoad) {
    RegWriteDWORD(kRoot, kAccess.c_str(), "Apply to all users", 0);
    // An access-rights key without entries holds no choice yet: new users are selected.
    EXPECT_FALSE(theApp.LoadSettings());
    EXPECT_EQ(0, theApp.m_config.m_bApplyToAllUsers);
    EXPECT_TRUE(g_userList.m_map.empty());

    // The names of the subkeys carry no meaning on load; the entry is identified by its Name
    // value. Keys a and b share the name "dup", and the first one enumerated wins.
    RegWriteString(kRoot, (kAccess + "\\a").c_str(), "Name", "dup");
    RegWriteString(kRoot, (kAccess + "\\a").c_str(), "Description", "first");
    RegWriteDWORD(kRoot, (kAccess + "\\a").c_str(), "State", 1);
    RegWriteString(kRoot, (kAccess + "\\b").c_str(), "Name", "dup");
    RegWriteString(kRoot, (kAccess + "\\b").c_str(), "Description", "second");
    RegWriteString(kRoot, (kAccess + "\\c").c_str(), "Name", "kept");
    RegWriteDWORD(kRoot, (kAccess + "\\c").c_str(), "State", 1);
    RegWriteDWORD(kRoot, (kAccess + "\\d").c_str(), "Group", 1);  // no name: the entry ""
    g_userList.Add("kept", "already here", 0, 0, 0, 0);  // the tree is not emptied first
    EXPECT_TRUE(theApp.LoadSettings());
    // Four keys and one entry already in memory leave three names: "dup", "kept" and the empty
    // one. An existing entry is not overwritten, so "kept" retains its description from memory.
    ASSERT_EQ(3u, g_userList.m_map.size());
    EXPECT_EQ("first", g_userList.Find("dup")->m_strDescription);
    EXPECT_EQ(1, g_userList.Find("dup")->m_nState);
    EXPECT_EQ("already here", g_userList.Find("kept")->m_strDescription);
    EXPECT_EQ(1, g_userList.Find("")->m_bGroup);
}

TEST_F(SettingsStore, OverridesOnLoadAndSave) {
    // Any subkey counts as an override, whatever it is called, and values it lacks take the
    // defaults checked below.
    RegWriteDWORD(kRoot, (kOverrides + "\\anything").c_str(), "Unrelated", 1);
    theApp.LoadSettings();
    ASSERT_EQ(1u, theApp.m_config.m_overrides.size());
    const COverride& o = theApp.m_config.m_overrides.front();
    EXPECT_EQ("", o.m_strLocation);
    EXPECT_EQ(OVERRIDE_FILE_NAME, o.m_nType);
    EXPECT_EQ(COMPARE_ENDS_WITH, o.m_nComparison);
    EXPECT_EQ(1, o.m_bEnabled);

    theApp.m_config.m_overrides.clear();
    // Twelve entries bring in two-digit numbers. Sorted as text, Override10 comes before
    // Override2, so the registry's order can differ from the list's.
    for (int i = 0; i < 12; ++i)
        theApp.m_config.m_overrides.push_back({"site" + std::to_string(i), OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1});
    theApp.SaveSettings();
    std::vector<std::string> keys = Subkeys(kOverrides);
    // Twelve keys and not thirteen: the save also removes the "anything" key left from the first
    // part.
    ASSERT_EQ(12u, keys.size());
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(Has(keys, "Override" + std::to_string(i))) << i;
        EXPECT_EQ("site" + std::to_string(i), Text(kOverrides + "\\Override" + std::to_string(i), "Location"));
    }
    theApp.LoadSettings();  // appended in the registry's order, whatever it is
    std::vector<std::string> loaded;
    for (const COverride& r : theApp.m_config.m_overrides) loaded.push_back(r.m_strLocation);
    // Both lists are sorted the same way, so just the contents are compared. The list held twelve
    // entries before the load and must hold twelve after it, so the load empties it before
    // appending.
    std::sort(loaded.begin(), loaded.end());
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) expected.push_back("site" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, loaded);
}

// Snapshots are written in the order they were taken: one that a later snapshot's write has
// overtaken must not put the older state back.
TEST_F(SettingsStore, OvertakenSnapshotLeavesTheLaterStateSaved) {
    theApp.m_config.m_overrides = {{"older", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1}};
    // The order is fixed when a snapshot is taken, not when it is written. Here the later one is
    // written first, and writing the earlier one afterwards must change nothing.
    std::unique_ptr<CSettingsSnapshot> older = theApp.SnapshotSettings();
    theApp.m_config.m_overrides = {{"newer", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1}};
    std::unique_ptr<CSettingsSnapshot> newer = theApp.SnapshotSettings();
    theApp.m_config.m_overrides.clear();  // the snapshots hold their own copies

    theApp.WriteSettings(*newer);
    theApp.WriteSettings(*older);
    EXPECT_EQ((std::vector<std::string>{"Override0"}), Subkeys(kOverrides));
    EXPECT_EQ("newer", Text(kOverrides + "\\Override0", "Location"));
}

TEST_F(SettingsStore, CustomResponsesOnLoad) {
    // Stores the built-in templates as a valid starting point, which the following lines then
    // damage in several ways.
    theApp.SaveCustomResponses();
    RegDeleteKeyTree(kRoot, (kResponses + "\\Corrupted").c_str());  // one code missing
    const std::string extra = kResponses + "\\Extra";
    RegWriteDWORD(kRoot, extra.c_str(), "Code", 42);  // a code outside the table
    // Without a Code value the entry would read as code 0, which is no more valid than 42; both
    // are dropped.
    RegWriteString(kRoot, (kResponses + "\\NoCode").c_str(), "Descript", "No code");
    const std::string infected = kResponses + "\\Infected";
    RegWriteString(kRoot, infected.c_str(), "HTML Body", "<html><body><h1>Stop</h1></body></html>");
    RegWriteString(kRoot, infected.c_str(), "Text Body", "custom text");

    theApp.LoadSettings();
    const std::map<UINT, CResponseTemplate>& map = theApp.m_config.m_responses.m_map;
    ASSERT_EQ(10u, map.size());
    EXPECT_EQ(0u, map.count(42));
    EXPECT_EQ(0u, map.count(0));
    EXPECT_STREQ("Corrupted", map.at(5).m_name);
    EXPECT_STREQ("custom text", map.at(1).m_body[0]);
    // The enclosing html and body tags are removed on load and the inner markup is kept.
    EXPECT_STREQ("<h1>Stop</h1>", map.at(1).m_body[1]);  // stored through the tag rule
    // Here the load writes as well as reads: the stray keys disappear and the missing "Corrupted"
    // key returns.
    std::vector<std::string> keys = Subkeys(kResponses);  // rewritten with the ten codes
    EXPECT_EQ(10u, keys.size());
    EXPECT_TRUE(Has(keys, "Corrupted"));
    EXPECT_FALSE(Has(keys, "Extra"));
    EXPECT_FALSE(Has(keys, "NoCode"));
}

TEST_F(SettingsStore, TemplateNamesThatAreNoKeyNames) {
    std::map<UINT, CResponseTemplate>& map = theApp.m_config.m_responses.m_map;
    // An empty name would make the path point at the list's own key, and a backslash would split
    // the name into a key "Cleaned" with a child. The checks after the save rule out both results.
    map.at(1).m_name = "";
    map.at(1).SetBody(0, "unnamed body");
    map.at(2).m_name = "Cleaned\\or not";
    map.at(2).SetBody(0, "slashed body");
    theApp.SaveCustomResponses();
    EXPECT_FALSE(RegKeyExists(kRoot, (kResponses + "\\Cleaned").c_str()));
    std::vector<BYTE> unused;
    EXPECT_EQ(DWORD(REG_NONE), RawValue(kResponses, "Code", &unused));  // nothing on the list's own key

    // Restores the built-in texts in memory, so the edited names and bodies can only come from the
    // registry. The reference `map` stays usable because the loads refill the same map object.
    theApp.LoadDefaultResponses();
    theApp.LoadSettings();
    EXPECT_STREQ("", map.at(1).m_name);
    EXPECT_STREQ("unnamed body", map.at(1).m_body[0]);
    EXPECT_STREQ("Cleaned\\or not", map.at(2).m_name);
    EXPECT_STREQ("slashed body", map.at(2).m_body[0]);
}

// Names the registry refuses as keys (too long), names that share a key when letter case is
// ignored, and names that clash with another template's stand-in.
TEST_F(SettingsStore, EveryTemplateSurvivesASaveWithItsName) {
    // The registry limits a key name to 255 characters, so the 300-letter name can't be used and
    // the 250-letter one can. Codes 3 and 4, like 9 and 10, differ only in case. Code 5 bears the
    // name that would stand in for the empty name of code 6. Codes 7 and 8 would meet if the
    // backslash were replaced by a slash.
    const std::map<UINT, std::string> names = {
        {1, std::string(300, 'x')}, {2, std::string(250, 'y')}, {3, "Infected"},     {4, "INFECTED"},
        {5, "(template 6)"},        {6, ""},                    {7, "Mixed\\Case"}, {8, "mixed/case"},
        {9, "Skipped"},             {10, "skipped"},
    };
    std::map<UINT, CResponseTemplate>& map = theApp.m_config.m_responses.m_map;
    for (const auto& [id, name] : names) {
        map.at(id).m_name = name.c_str();
        map.at(id).SetBody(0, ("body " + std::to_string(id)).c_str());
    }
    theApp.SaveCustomResponses();
    // Two templates sharing a key would overwrite each other and leave fewer than ten subkeys.
    EXPECT_EQ(10u, Subkeys(kResponses).size());

    theApp.LoadDefaultResponses();
    theApp.LoadSettings();
    ASSERT_EQ(10u, map.size());
    for (const auto& [id, name] : names) {
        // The original name must come back exactly, letter case included, even where the key had
        // to be called something else.
        EXPECT_EQ(name, map.at(id).m_name.ToStdString()) << id;
        EXPECT_EQ("body " + std::to_string(id), map.at(id).m_body[0].ToStdString()) << id;
    }
}

}  // namespace
