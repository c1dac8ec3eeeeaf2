// Every way of closing the configuration dialog: its result, whether the pages were
// applied, and the console's engine unloaded in each case.
#include <gtest/gtest.h>

#include "ConfigDialog.h"
#include "ConfigTestSupport.h"
#include "GuiDriver.h"
#include "sdk/host/HostCodes.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"

using namespace console;
using namespace gui;

namespace {
class ConfigDialogCloseTest : public ConfigTest {
protected:
    void SetUp() override {
        // The base fixture resets the application, so the console role and the logging flag must
        // be set after it.
        ConfigTest::SetUp();
        BecomeConsole(true);
        theApp.m_bSessionLoggingCapable = 1;
    }
};

// The navigator stands in the sheet, a plain window: its dialog is the one to focus it.
void PressKey(HWND hDialog, HWND hFocus, WORD vk) {
    ::SendMessageA(hDialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hFocus), TRUE);
    // A key goes to whichever window has the focus, so it must have arrived first. If it never
    // does, the assertion leaves only this helper, no key is pressed, and the path shows up as a
    // dialog that did not close.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hFocus) == hFocus; }));
    gui::PressKeys(
        {}, vk, [] { return false; }, 100);
}
}  // namespace

TEST_F(ConfigDialogCloseTest, EachPathEndsWithItsCodeAndAppliesOnlyWhenConfirmed) {
    struct Path {
        const char* name;
        std::function<void(HWND hDialog, HWND hLogging)> close;
        DWORD result;
        bool applied;
    };
    // Three paths confirm and four cancel. The keys are tried both on the navigator and inside a
    // page, because a page is a dialog of its own and has to pass Enter and Escape on to the outer
    // one.
    const Path paths[] = {
        {"OK button", [](HWND hDialog, HWND) { Click(hDialog, IDC_CONFIG_OK); }, DSA_OK, true},
        {"Enter on the navigator", [](HWND hDialog, HWND) { PressKey(hDialog, Navigator(hDialog), VK_RETURN); }, DSA_OK,
         true},
        {"Enter inside a page",
         [](HWND, HWND hLogging) { PressKey(hLogging, ::GetDlgItem(hLogging, IDC_LOG_REQUEST_BLOCKED), VK_RETURN); },
         DSA_OK, true},
        {"Cancel button", [](HWND hDialog, HWND) { Click(hDialog, IDC_CONFIG_CANCEL); }, DSA_ERROR_CANCELLED, false},
        {"Escape on the navigator", [](HWND hDialog, HWND) { PressKey(hDialog, Navigator(hDialog), VK_ESCAPE); },
         DSA_ERROR_CANCELLED, false},
        {"Escape inside a page",
         [](HWND, HWND hLogging) { PressKey(hLogging, ::GetDlgItem(hLogging, IDC_LOG_REQUEST_BLOCKED), VK_ESCAPE); },
         DSA_ERROR_CANCELLED, false},
        {"close box", [](HWND hDialog, HWND) { ::PostMessageA(hDialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
         DSA_ERROR_CANCELLED, false},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // A confirmed path leaves this at 1; without the reset the next pass would open with the
        // box ticked, and the click would clear it.
        theApp.m_bLogDebug = 0;
        // An engine a quick scan would have left loaded in the console.
        theApp.m_config.m_nConsoleEngineState = ENGINE_FAILED;
        // Stays false if an assertion in the script returns early, so such a pass cannot look like
        // a proper close.
        bool closed = false;
        DWORD result = ShowConfiguration([&](HWND hDialog) {
            HWND hLogging = ShowPage(hDialog, "Logging", IDC_LOG_DEBUG);
            ASSERT_NE(nullptr, hLogging);
            ASSERT_TRUE(ClickUntilChecked(hLogging, IDC_LOG_DEBUG, true));
            path.close(hDialog, hLogging);
            // Checked inside the script, while it still runs, so that the close is credited to the
            // path just taken.
            closed = gui::WaitUntil([&] { return !::IsWindow(hDialog); });
        });
        EXPECT_TRUE(closed) << "the dialog ended by itself";
        EXPECT_EQ(path.result, result);
        // The box was ticked on the page in every pass; a cancelled one must leave the setting at
        // 0.
        EXPECT_EQ(path.applied ? 1 : 0, theApp.m_bLogDebug);
        EXPECT_EQ(ENGINE_NONE, theApp.m_config.m_nConsoleEngineState);
    }
}

TEST_F(ConfigDialogCloseTest, TheBlobAfterOkHoldsExactlyWhatChanged) {
    // The dialog runs on a second interface object made by ShowConfiguration; this one is kept to
    // read the blob before and after.
    InterfacePtr console = NewInterface();
    std::vector<BYTE> before = FetchBlob(console.get());
    EXPECT_EQ(DSA_OK, ShowConfiguration([&](HWND hDialog) {
                  HWND hSettings = ShowPage(hDialog, "Settings", IDC_SETTINGS_ARCHIVES);
                  ASSERT_NE(nullptr, hSettings);
                  // A click toggles, so this relies on archive scanning being on at the start, as
                  // debug logging is off.
                  ASSERT_TRUE(ClickUntilChecked(hSettings, IDC_SETTINGS_ARCHIVES, false));
                  HWND hLogging = ShowPage(hDialog, "Logging", IDC_LOG_DEBUG);
                  ASSERT_NE(nullptr, hLogging);
                  ASSERT_TRUE(ClickUntilChecked(hLogging, IDC_LOG_DEBUG, true));
                  Click(hDialog, IDC_CONFIG_OK);
              }));
    std::vector<BYTE> after = FetchBlob(console.get());

    // The same two changes made by hand, from the same start.
    ResetApplication();
    BecomeConsole(true);
    theApp.m_bSessionLoggingCapable = 1;
    // Proves that the reset led back to the same start; otherwise the final comparison could
    // differ for reasons other than the two changes.
    ASSERT_EQ(before, FetchBlob(console.get()));
    theApp.m_config.m_bScanArchives = 0;
    theApp.m_bLogDebug = 1;
    EXPECT_EQ(FetchBlob(console.get()), after);
    // Without this the test would also pass if neither change reached the blob.
    EXPECT_NE(before, after);
}
