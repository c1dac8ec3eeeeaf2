// The Updates page in the configuration dialog, driven by control ids: the refusals in their
// order, what each box enables, and the proxy record that OK leaves in the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigDialog.h"
#include "ConfigTestSupport.h"
#include "GuiDriver.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "sdk/host/HostCodes.h"

using console::ShowConfiguration;

namespace {
// Runs the real configuration dialog against the application's global proxy record. A test
// prepares the record, passes ShowConfiguration a function that works the controls, and then
// checks the returned code and what was stored. Clicks are followed by waits for their visible
// effect, so that a check does not run ahead of the dialog. Assertions that fail inside the passed
// function leave only that function, and the checks after the dialog still run.
HWND ShowUpdates(HWND hDialog) { return console::ShowPage(hDialog, "Updates", IDC_PROXY_USE); }

class UpdatesPage : public ConfigTest {
protected:
    // The base set-up comes first, and the console role is taken on top of it.
    // AcceptedValuesAreStoredAsTheyStand calls this again for each row.
    void SetUp() override {
        ConfigTest::SetUp();
        BecomeConsole(true);
    }
    // A reference into the global application object: values written before the dialog opens are
    // what the page loads, and reads afterwards see what OK stored.
    static UpdaterProxyBlock& Block() { return theApp.m_config.m_proxy.m_block; }
    static void SetFlags(BYTE use, BYTE autoDetect, BYTE requiresAuth) {
        Block().bUse = use;
        Block().bAutoDetect = autoDetect;
        Block().bRequiresAuth = requiresAuth;
    }
    // OK, a warning box with the text, and its closing: the dialog stays open with
    // Updates active and the focus on the edit concerned.
    static void ExpectRefusal(HWND hDialog, const char* text, int focusId) {
        // The page is found by a control it contains, not by being active, because OK may be
        // pressed while another page is showing.
        HWND hPage = console::PageWith(hDialog, IDC_PROXY_USE);
        gui::Click(hDialog, IDC_CONFIG_OK);
        // "#32770" is the window class Windows gives to dialogs and message boxes. Looking for a
        // box owned by the page ties the warning to Updates.
        HWND hBox = gui::WaitForOwned(hPage, "#32770");
        ASSERT_NE(nullptr, hBox) << text;
        EXPECT_EQ(text, gui::MessageBoxText(hBox));
        gui::ExpectModalToDialog(hDialog, hBox, hDialog, IDC_CONFIG_OK);
        gui::Click(hBox, IDOK);
        ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
        // The box being gone does not mean that the dialog has finished reacting, so the page and
        // the focus are polled rather than read once.
        EXPECT_TRUE(gui::WaitUntil([&] { return console::ActivePage(hDialog) == hPage; })) << text;
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hPage) == ::GetDlgItem(hPage, focusId); }))
            << text << ": the focus is on " << ::GetDlgCtrlID(gui::FocusOf(hPage));
        EXPECT_TRUE(::IsWindowVisible(hDialog));
    }
    static void ConfirmAndExpectClosed(HWND hDialog) {
        gui::Click(hDialog, IDC_CONFIG_OK);
        EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hDialog); }));
    }
};
}  // namespace

TEST_F(UpdatesPage, TheFourRefusalsInTheirOrder) {
    Block().bBypassLocal = 1;
    Block().bUseNtlm = 1;
    // Use starts off and auto-detection on. The first click turns the proxy on, which enables the
    // auto-detect box, and the second turns auto-detection off, which enables the address. Only
    // then do address and port have to be valid.
    SetFlags(0, 1, 0);
    HWND hPage = nullptr;
    DWORD result = ShowConfiguration([&](HWND hDialog) {
        hPage = ShowUpdates(hDialog);
        ASSERT_NE(nullptr, hPage);
        gui::Click(hPage, IDC_PROXY_USE);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsEnabled(hPage, IDC_PROXY_AUTO_DETECT); }));
        gui::Click(hPage, IDC_PROXY_AUTO_DETECT);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsEnabled(hPage, IDC_PROXY_ADDRESS); }));

        // Address and port are both empty, yet only the address is reported, which proves it is
        // checked first. Each later step repairs just the fault reported last, so the next refusal
        // can surface.
        gui::SetText(hPage, IDC_PROXY_ADDRESS, "");
        gui::SetText(hPage, IDC_PROXY_PORT, "");
        ExpectRefusal(hDialog, "Server address cannot be empty", IDC_PROXY_ADDRESS);
        gui::SetText(hPage, IDC_PROXY_ADDRESS, "proxy.local");
        ExpectRefusal(hDialog, "Port cannot be empty", IDC_PROXY_PORT);
        // 0 lies just below the range and 65536 just above it. The latter would become 0 if it
        // were cut to 16 bits, so the text's full value has to be checked.
        for (const char* port : {"0", "65536", "99999"}) {
            gui::SetText(hPage, IDC_PROXY_PORT, port);
            ExpectRefusal(hDialog, "Port must be between 1 and 65535", IDC_PROXY_PORT);
        }
        gui::SetText(hPage, IDC_PROXY_PORT, "8080");
        gui::Click(hPage, IDC_PROXY_REQUIRES_AUTH);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsEnabled(hPage, IDC_PROXY_USER_NAME); }));
        gui::SetText(hPage, IDC_PROXY_USER_NAME, "");
        // From another page: the refusal brings Updates back.
        ASSERT_NE(nullptr, console::ShowPage(hDialog, "Info", IDC_INFO_STATUS));
        ExpectRefusal(hDialog, "Username cannot be empty", IDC_PROXY_USER_NAME);
        EXPECT_TRUE(::IsWindowVisible(hPage));

        EXPECT_EQ(0, Block().bUse) << "nothing is stored before the page accepts";
        gui::SetText(hPage, IDC_PROXY_USER_NAME, "admin");
        gui::SetText(hPage, IDC_PROXY_PASSWORD, "s3cret");
        ConfirmAndExpectClosed(hDialog);
    });
    EXPECT_EQ(DSA_OK, result);
    const CUpdaterProxy& proxy = theApp.m_config.m_proxy;
    EXPECT_EQ(1, Block().bUse);
    EXPECT_EQ(0, Block().bAutoDetect);
    // This was set to 1 before the dialog opened, so 0 shows that accepting the page clears it,
    // whereas the NTLM flag keeps its value.
    EXPECT_EQ(0, Block().bBypassLocal);
    EXPECT_EQ(1, Block().bRequiresAuth);
    EXPECT_EQ(1, Block().bUseNtlm) << "the page neither shows nor changes NTLM";
    EXPECT_EQ(8080, Block().nPort);
    EXPECT_EQ("proxy.local", proxy.m_strAddress);
    EXPECT_EQ("admin", proxy.m_strLoginName);
    EXPECT_EQ("s3cret", proxy.m_strPassword);
    // The block holds plain character pointers beside the string members, and both views must show
    // the new text after OK.
    EXPECT_STREQ("proxy.local", Block().pszAddress);
    EXPECT_STREQ("admin", Block().pszLoginName);
    EXPECT_STREQ("s3cret", Block().pszPassword);
}

// A refusal here is the only one that keeps the dialog open: the pages before Updates
// have stored their values, Logging has not, and the console's engine is gone already.
TEST_F(UpdatesPage, ARefusalComesAfterTheEarlierPagesStoredAndBeforeLogging) {
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLogDebug = 0;
    theApp.m_config.m_bScanArchives = 1;
    // Starting from a failed state makes the later check meaningful: ENGINE_NONE can then only
    // come from what the dialog did.
    theApp.m_config.m_nConsoleEngineState = ENGINE_FAILED;
    SetFlags(1, 0, 0);
    // With the proxy on and auto-detection off, an empty address is enough to make Updates refuse,
    // so the page need not be opened at all.
    theApp.m_config.m_proxy.SetAddress("");
    DWORD result = ShowConfiguration([&](HWND hDialog) {
        HWND hSettings = console::ShowPage(hDialog, "Settings", IDC_SETTINGS_ARCHIVES);
        ASSERT_NE(nullptr, hSettings);
        ASSERT_TRUE(gui::ClickUntilChecked(hSettings, IDC_SETTINGS_ARCHIVES, false));
        HWND hLogging = console::ShowPage(hDialog, "Logging", IDC_LOG_DEBUG);
        ASSERT_NE(nullptr, hLogging);
        ASSERT_TRUE(gui::ClickUntilChecked(hLogging, IDC_LOG_DEBUG, true));
        ExpectRefusal(hDialog, "Server address cannot be empty", IDC_PROXY_ADDRESS);
        // Read while the dialog is still open and before Cancel, so the values show how far OK got
        // before the refusal stopped it.
        EXPECT_EQ(0, theApp.m_config.m_bScanArchives) << "Settings stored before Updates";
        EXPECT_EQ(0, theApp.m_bLogDebug) << "Logging not applied";
        EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nConsoleEngineState);
        gui::Click(hDialog, IDC_CONFIG_CANCEL);
    });
    EXPECT_EQ(DSA_ERROR_CANCELLED, result);
    EXPECT_EQ(0, theApp.m_bLogDebug);
}

TEST_F(UpdatesPage, AcceptedValuesAreStoredAsTheyStand) {
    struct Case {
        const char* what;
        BYTE use, autoDetect, requiresAuth;
        const char* address;
        const char* port;
        const char* user;
        INT32 storedPort;
    } cases[] = {
        {"proxy off: nothing is checked", 0, 0, 1, "", "8080", "", 8080},
        {"auto-detect: an empty address", 1, 1, 0, "", "8080", "", 8080},
        {"auto-detect: any port", 1, 1, 0, "", "0", "", 0},
        {"no authentication: an empty user name, the lowest port", 1, 0, 0, "proxy", "1", "", 1},
        {"the highest port", 1, 0, 1, "proxy", "65535", "someone", 65535},
    };
    // The flags decide what is checked: port 0 passes under auto-detection, though it is refused
    // when the address and port are in use. Ports 1 and 65535 are the two ends of the accepted
    // range.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row needs fresh settings, or the record stored by the row before would leak in.
        // The framework has already called SetUp once and will call TearDown at the end, so this
        // order keeps the calls paired.
        TearDown();
        SetUp();
        // A name is stored beforehand so that the rows with an empty user text can show that the
        // text replaces it.
        theApp.m_config.m_proxy.SetLoginName("old user");
        Block().bBypassLocal = 1;
        SetFlags(c.use, c.autoDetect, c.requiresAuth);
        DWORD result = ShowConfiguration([&](HWND hDialog) {
            HWND hPage = ShowUpdates(hDialog);
            ASSERT_NE(nullptr, hPage);
            gui::SetText(hPage, IDC_PROXY_ADDRESS, c.address);
            gui::SetText(hPage, IDC_PROXY_PORT, c.port);
            gui::SetText(hPage, IDC_PROXY_USER_NAME, c.user);
            ConfirmAndExpectClosed(hDialog);
        });
        EXPECT_EQ(DSA_OK, result);
        EXPECT_EQ(c.use, Block().bUse);
        EXPECT_EQ(c.autoDetect, Block().bAutoDetect);
        EXPECT_EQ(c.requiresAuth, Block().bRequiresAuth);
        EXPECT_EQ(0, Block().bBypassLocal);
        EXPECT_EQ(c.storedPort, Block().nPort);
        EXPECT_STREQ(c.address, Block().pszAddress);
        EXPECT_STREQ(c.user, Block().pszLoginName);  // an emptied text, not the old one
        // Both sides are character pointers, so this compares addresses, not text: the block must
        // point into the string member's own buffer. A change of the string that did not renew the
        // pointer would break this.
        EXPECT_EQ(theApp.m_config.m_proxy.m_strLoginName.c_str(), Block().pszLoginName);
    }
}

TEST_F(UpdatesPage, EachBoxEnablesItsControls) {
    SetFlags(0, 0, 0);
    const int ids[] = {IDC_PROXY_AUTO_DETECT, IDC_PROXY_ADDRESS, IDC_PROXY_PORT, IDC_PROXY_REQUIRES_AUTH,
                       IDC_PROXY_USER_NAME, IDC_PROXY_PASSWORD};
    struct Step {
        int click;  // 0: the state as shown
        // The steps build on one another, since each click toggles a box that keeps its state.
        // Auto-detection disables address and port but not the authentication box. The last step
        // turns the proxy off and disables all six, although authentication is still ticked.
        std::vector<bool> enabled;  // in the order of ids
    } steps[] = {
        {0, {false, false, false, false, false, false}},
        {IDC_PROXY_USE, {true, true, true, true, false, false}},
        {IDC_PROXY_AUTO_DETECT, {true, false, false, true, false, false}},
        {IDC_PROXY_REQUIRES_AUTH, {true, false, false, true, true, true}},
        {IDC_PROXY_AUTO_DETECT, {true, true, true, true, true, true}},
        {IDC_PROXY_USE, {false, false, false, false, false, false}},
    };
    ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowUpdates(hDialog);
        ASSERT_NE(nullptr, hPage);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.click);
            if (s.click) gui::Click(hPage, s.click);
            // One wrong control makes the whole state count as not reached, and the wait then
            // tries again. All six must match at the same moment.
            auto shown = [&] {
                for (size_t i = 0; i < s.enabled.size(); ++i)
                    if (gui::IsEnabled(hPage, ids[i]) != s.enabled[i]) return false;
                return true;
            };
            EXPECT_TRUE(gui::WaitUntil(shown));
        }
    });
}

TEST_F(UpdatesPage, APortTextThatIsNoNumberRefusesAfterTheFrameworksMessage) {
    SetFlags(1, 0, 0);
    DWORD result = ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowUpdates(hDialog);
        ASSERT_NE(nullptr, hPage);
        gui::SetText(hPage, IDC_PROXY_ADDRESS, "typed.proxy");
        gui::SetText(hPage, IDC_PROXY_PORT, "80x");  // pasted: the edit takes typed digits only
        ExpectRefusal(hDialog, "Please enter a positive integer.", IDC_PROXY_PORT);
        // The address was valid and came before the port on the page, but the failed conversion
        // stores nothing, so the record still has its earlier value. Correcting the port then lets
        // both through.
        EXPECT_EQ("localhost", theApp.m_config.m_proxy.m_strAddress);
        gui::SetText(hPage, IDC_PROXY_PORT, "81");
        ConfirmAndExpectClosed(hDialog);
    });
    EXPECT_EQ(DSA_OK, result);
    EXPECT_EQ(81, Block().nPort);
    EXPECT_EQ("typed.proxy", theApp.m_config.m_proxy.m_strAddress);
}

TEST_F(UpdatesPage, ThePasswordReachesTheRegistryOnlyProtectedAndIsNeverLogged) {
    theApp.m_bSessionLoggingCapable = theApp.m_bLoggingEnabled = theApp.m_bLogDebug = 1;
    // The sink exists before the dialog opens and lasts past SaveSettings, so it covers both the
    // typing and the saving.
    RecordingSink sink;
    // Auto-detection is on so that neither address nor port has to be filled in; authentication is
    // on so that user name and password can be typed.
    SetFlags(1, 1, 1);
    const std::string password = "pa55-w0rd-typed";
    ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowUpdates(hDialog);
        ASSERT_NE(nullptr, hPage);
        gui::SetText(hPage, IDC_PROXY_USER_NAME, "someone");
        gui::SetText(hPage, IDC_PROXY_PASSWORD, password);
        ConfirmAndExpectClosed(hDialog);
    });
    EXPECT_EQ(password, theApp.m_config.m_proxy.m_strPassword);
    const std::string key = std::string(kPluginKey) + "\\UpdaterProxySettings";
    DWORD type = 0, size = 0;
    // The page changes only the record in memory. The value must be absent here, otherwise the
    // check after SaveSettings could be reading something older.
    EXPECT_NE(ERROR_SUCCESS, ::RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "Password", RRF_RT_ANY, &type, nullptr, &size))
        << "the page itself writes nothing";

    theApp.SaveSettings();
    // The first call passes no buffer and yields the size in bytes; the string is made that long
    // and a second call fills it.
    ASSERT_EQ(ERROR_SUCCESS, ::RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "Password", RRF_RT_ANY, &type, nullptr, &size));
    std::string stored(size, '\0');
    ::RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), "Password", RRF_RT_ANY, &type, &stored[0], &size);
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    // The search goes through the raw bytes for the password as plain single-byte text, the form
    // in which it was typed.
    EXPECT_EQ(std::string::npos, stored.find(password));
    for (const LoggedLine& line : sink.Lines()) EXPECT_EQ(std::string::npos, line.line.find(password)) << line.line;
}

// A click on a box reads the boxes, never the port: an emptied port that auto detection
// makes unnecessary is neither reported nor refused, by a click, by leaving the page or by
// OK, and the stored port stays.
TEST_F(UpdatesPage, AnEmptiedPortIsNotReportedByClicksAndKeptWhenAutoDetectionMakesItUnneeded) {
    SetFlags(1, 0, 0);
    // A known port is stored so that the end can tell a kept value from an emptied text read as 0.
    Block().nPort = 8080;
    DWORD result = ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowUpdates(hDialog);
        ASSERT_NE(nullptr, hPage);
        gui::SetText(hPage, IDC_PROXY_PORT, "");
        gui::Click(hPage, IDC_PROXY_AUTO_DETECT);
        EXPECT_TRUE(gui::WaitUntil([&] { return !gui::IsEnabled(hPage, IDC_PROXY_PORT); }));
        EXPECT_FALSE(gui::IsEnabled(hPage, IDC_PROXY_ADDRESS));
        // That no box appears can only be seen by waiting, so the wait is limited to 300 here and
        // after the page is left.
        EXPECT_EQ(nullptr, gui::WaitForOwned(hPage, "#32770", 300)) << "no message for a click";
        EXPECT_NE(nullptr, console::ShowPage(hDialog, "Info", IDC_INFO_STATUS)) << "the page can be left";
        EXPECT_EQ(nullptr, gui::WaitForOwned(hPage, "#32770", 300)) << "no message for leaving";
        ConfirmAndExpectClosed(hDialog);
    });
    EXPECT_EQ(DSA_OK, result);
    // The click did take effect and was stored, so the unchanged port below is not the result of a
    // page that saved nothing.
    EXPECT_EQ(1, Block().bAutoDetect);
    EXPECT_EQ(8080, Block().nPort);
}
