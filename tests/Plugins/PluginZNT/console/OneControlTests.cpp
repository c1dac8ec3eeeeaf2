// One control at a time: each check box and each radio button of the pages, set alone and
// confirmed with OK, changes exactly its own setting. The whole configuration blob is
// compared, so a box that stores into another setting, or shows another one, fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ConfigDialog.h"
#include "ConfigTestSupport.h"
#include "GuiDriver.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "sdk/host/HostCodes.h"

namespace {
CPluginConfig& Config() { return theApp.m_config; }
UpdaterProxyBlock& Proxy() { return theApp.m_config.m_proxy.m_block; }

// Every check box setting at `on` (0 or 1); what enables the boxes (logging on, the proxy
// used) on; the rest at values that OK stores back unchanged.
void Baseline(BYTE on) {
    CPluginConfig& c = Config();
    c.m_actions[ACT_MODE] = VIRAL_QUARANTINE;
    c.m_nHeuristicLevel = 0x2000;
    c.m_bScanPacked = c.m_bScanArchives = c.m_bScanEmailDatabase = c.m_bScanEmailPlain = c.m_bScanHeuristic = on;
    c.m_bScanRedundant = on;
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLoggingEnabled = 1;
    theApp.m_bLogRequestBlocked = theApp.m_bLogRequestAllowed = theApp.m_bLogConfigChanges = on;
    theApp.m_bLogDatabaseUpdates = theApp.m_bLogDebug = on;
    Proxy().bUse = 1;
    Proxy().bAutoDetect = Proxy().bRequiresAuth = on;
    Proxy().bBypassLocal = 0;
    Proxy().nPort = 8080;
    c.m_proxy.SetAddress("proxy.example");
    c.m_proxy.SetLoginName("user");
    c.m_proxy.SetPassword("secret");
    c.m_bApplyToAllUsers = on;
    // Baseline runs more than once per case, so the user list is emptied first; otherwise the
    // entries would pile up and the blobs would differ.
    g_userList.RemoveAll();
    g_userList.Add("alice", "", 0, 1, 0, 0);
    // The assignment replaces the whole list and leaves exactly one rule, which TypeRadio relies
    // on when it uses front() and row 0.
    c.m_overrides = {console::Override("rule.example", 1, 3, 1)};
}

// The temporary from NewInterface lives until the end of the full expression, so the pointer from
// get() is valid throughout the FetchBlob call.
std::vector<BYTE> Blob() { return FetchBlob(NewInterface().get()); }

// The test calls start twice, once before the dialog and once to rebuild the expected state. It
// must therefore set values outright and not depend on what the dialog left behind.
struct Case {
    std::string name;
    std::function<void()> start;      // the settings before, after the baseline
    std::function<void(HWND)> act;    // the one change, in the running dialog
    std::function<void()> expected;   // the same change, made on the settings directly
};

// A click on the page's check box that turns it from `from` to the other state.
Case CheckBox(const char* page, int id, const char* name, BYTE from, const std::function<void(BYTE)>& set) {
    // Baseline(from) replaces the Baseline(0) of the test, so the other boxes start in the same
    // state as the one under test. The set(from) after it is needed for the proxy's bUse, which
    // Baseline leaves at 1 whatever its argument. The lambdas capture copies, because they run
    // long after the parameters are gone.
    return {std::string(name) + (from ? " off" : " on"), [=] { Baseline(from); set(from); },
            [=](HWND hDialog) {
                HWND hPage = console::ShowPage(hDialog, page, id);
                // A failed ASSERT leaves just this lambda. The test goes on to click OK, so the
                // dialog still gets its closing click.
                ASSERT_NE(nullptr, hPage);
                ASSERT_EQ(from != 0, gui::IsChecked(hPage, id)) << "the box shows its setting";
                ASSERT_TRUE(gui::IsEnabled(hPage, id));
                ASSERT_TRUE(gui::ClickUntilChecked(hPage, id, !from));
            },
            [=] { set(from ? 0 : 1); }};
}

// The radio chosen on a page whose setting starts elsewhere.
Case Radio(const char* page, int id, const char* name, const std::function<void()>& start,
           const std::function<void()>& expected) {
    return {name, start,
            [=](HWND hDialog) {
                HWND hPage = console::ShowPage(hDialog, page, id);
                ASSERT_NE(nullptr, hPage);
                // If the radio were already chosen, the click would change nothing and the case
                // would prove nothing.
                ASSERT_FALSE(gui::IsChecked(hPage, id));
                ASSERT_TRUE(gui::ClickUntilChecked(hPage, id, true));
            },
            expected};
}

// The type radio of the Edit Override dialog, chosen for the one rule and confirmed.
Case TypeRadio(int id, const char* name, int fromType, int toType) {
    // Works on the rule that Baseline has put in the list. fromType and toType must differ, or the
    // blobs before and after would be equal and the test would fail.
    return {name, [=] { Config().m_overrides.front().m_nType = fromType; },
            [=](HWND hDialog) {
                HWND hPage = console::ShowPage(hDialog, "Scanning rules", IDC_RULES_LIST);
                ASSERT_NE(nullptr, hPage);
                gui::DoubleClickRow(CListCtrl(::GetDlgItem(hPage, IDC_RULES_LIST)), 0);
                HWND hEdit = console::WaitForEditDialog();
                ASSERT_NE(nullptr, hEdit);
                ASSERT_TRUE(gui::ClickUntilChecked(hEdit, id, true));
                // This OK ends the edit dialog alone; the test itself clicks the OK of the
                // configuration dialog afterwards.
                ASSERT_TRUE(console::EndEditDialog(hEdit, IDOK));
            },
            [=] { Config().m_overrides.front().m_nType = toType; }};
}

std::vector<Case> Cases() {
    // The control case: OK without a change must give the same blob. It shows that the baseline
    // survives OK, so that a difference in a later case comes from its click.
    std::vector<Case> cases{{"nothing", [] {}, [](HWND) {}, [] {}}};
    struct Box {
        const char* page;
        int id;
        const char* name;
        std::function<void(BYTE)> set;
    };
    const Box boxes[] = {
        {"Settings", IDC_SETTINGS_PACKED, "Check packed files", [](BYTE v) { Config().m_bScanPacked = v; }},
        {"Settings", IDC_SETTINGS_ARCHIVES, "Check archives", [](BYTE v) { Config().m_bScanArchives = v; }},
        {"Settings", IDC_SETTINGS_EMAIL_DATABASES, "Check e-mail databases",
         [](BYTE v) { Config().m_bScanEmailDatabase = v; }},
        {"Settings", IDC_SETTINGS_EMAIL_PLAIN, "Check plain e-mail", [](BYTE v) { Config().m_bScanEmailPlain = v; }},
        {"Settings", IDC_SETTINGS_HEURISTIC, "Scan for malicious behavior",
         [](BYTE v) { Config().m_bScanHeuristic = v; }},
        {"Logging", IDC_LOG_REQUEST_BLOCKED, "Request blocked", [](BYTE v) { theApp.m_bLogRequestBlocked = v; }},
        {"Logging", IDC_LOG_REQUEST_ALLOWED, "Request allowed", [](BYTE v) { theApp.m_bLogRequestAllowed = v; }},
        {"Logging", IDC_LOG_CONFIG_CHANGES, "Configuration changes", [](BYTE v) { theApp.m_bLogConfigChanges = v; }},
        {"Logging", IDC_LOG_DATABASE_UPDATES, "Antivirus database updates",
         [](BYTE v) { theApp.m_bLogDatabaseUpdates = v; }},
        {"Logging", IDC_LOG_DEBUG, "Debug", [](BYTE v) { theApp.m_bLogDebug = v; }},
        {"Updates", IDC_PROXY_USE, "Use proxy server for updates", [](BYTE v) { Proxy().bUse = v; }},
        {"Updates", IDC_PROXY_AUTO_DETECT, "Auto detect proxy address", [](BYTE v) { Proxy().bAutoDetect = v; }},
        {"Updates", IDC_PROXY_REQUIRES_AUTH, "Proxy requires authentication",
         [](BYTE v) { Proxy().bRequiresAuth = v; }},
        {"User setup", IDC_USERS_APPLY_TO_ALL, "Apply plugin to all users",
         [](BYTE v) { Config().m_bApplyToAllUsers = v; }},
    };
    // Each box is tested in both directions, so the 14 rows give 28 cases, such as "Debug on" from
    // 0 and "Debug off" from 1.
    for (const Box& box : boxes)
        for (BYTE from : {0, 1}) cases.push_back(CheckBox(box.page, box.id, box.name, from, box.set));
    // Baseline has logging enabled, so this radio needs no start of its own, while the next one
    // has to switch logging off first.
    cases.push_back(Radio("Logging", IDC_LOGGING_OFF, "Do not log events", [] {},
                          [] { theApp.m_bLoggingEnabled = 0; }));
    cases.push_back(Radio("Logging", IDC_LOGGING_ON, "Log these events", [] { theApp.m_bLoggingEnabled = 0; },
                          [] { theApp.m_bLoggingEnabled = 1; }));
    // The last two numbers are the type before and after. Each case starts from a type other than
    // the one its radio sets.
    cases.push_back(TypeRadio(IDC_OVERRIDE_CONTENT_TYPE, "Content-Type", 1, 2));
    cases.push_back(TypeRadio(IDC_OVERRIDE_SITE_NAME, "Site name", 2, 1));
    cases.push_back(TypeRadio(IDC_OVERRIDE_FILE_NAME, "File name", 1, 0));
    return cases;
}

class OneControl : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        BecomeConsole(true);
    }
};
}  // namespace

TEST_F(OneControl, EachCheckBoxAndRadioChangesExactlyItsOwnSetting) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Gives the cases with an empty or partial start, such as the radios, a known state; the
        // check box cases set their own baseline over it.
        Baseline(0);
        c.start();
        const std::vector<BYTE> before = Blob();
        EXPECT_EQ(DSA_OK, console::ShowConfiguration([&](HWND hDialog) {
                      c.act(hDialog);
                      gui::Click(hDialog, IDC_CONFIG_OK);
                  }));
        // Must be read before the Baseline below overwrites what the dialog has stored.
        const std::vector<BYTE> after = Blob();
        // Builds the expected state from scratch, without the dialog. For "Check archives on" that
        // is the baseline at 0 with m_bScanArchives set to 1, and the blob must match it byte for
        // byte.
        Baseline(0);
        c.start();
        c.expected();
        EXPECT_EQ(Blob(), after);
        // Without this check, a setting that never reaches the blob would pass, as both sides
        // would be equal. The control case is left out because its blobs are meant to be equal.
        if (c.name != "nothing") EXPECT_NE(before, after);
    }
}
