// The configuration dialog as the remote console shows it: the navigator, the Info page
// and every way of closing the dialog.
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
// Checks the configuration dialog's frame: which pages the navigator lists, which one is open at
// first, and what the Info page says about the engine. Each test sets fields of the global
// application object and then opens the dialog through ShowConfiguration, because the set of pages
// depends on those fields when the dialog is built. To see another set of pages, a test opens the
// dialog again. The virus lists are emptied after each test, since names left in the first one
// would add pages to the dialogs of later tests.
class ConfigDialogTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        BecomeConsole(true);
    }
    void TearDown() override {
        for (auto& list : theApp.m_virusLists) list.clear();
        ConfigTest::TearDown();
    }
};
}  // namespace

TEST_F(ConfigDialogTest, RootPagesInNavigatorOrderWithTheirImages) {
    // Each item is its text, its image and its depth in the tree; all root pages have depth 0.
    // Logging is the only entry here that depends on a capability, and it stands last, so the
    // second list is the first plus one.
    const std::vector<NavigatorItem> withoutLogging = {
        {"Info", 5, 0},          {"Settings", 6, 0},   {"Scanning rules", 14, 0}, {"User setup", 1, 0},
        {"Custom responses", 8, 0}, {"Quick scan", 7, 0}, {"Updates", 10, 0}};
    std::vector<NavigatorItem> withLogging = withoutLogging;
    withLogging.push_back({"Logging", 15, 0});
    for (int capable : {0, 1}) {
        SCOPED_TRACE(capable ? "session logging" : "no session logging");
        theApp.m_bSessionLoggingCapable = capable;
        ShowConfiguration([&](HWND hDialog) {
            EXPECT_EQ(capable ? withLogging : withoutLogging, NavigatorItems(hDialog));
            // The page must be missing altogether, not just absent from the navigator: without the
            // capability no window holds its controls.
            EXPECT_EQ(capable != 0, PageWith(hDialog, IDC_LOGGING_ON) != nullptr);
        });
    }
}

TEST_F(ConfigDialogTest, InfoIsTheFirstRootPageShownAndSelectedAtOnce) {
    ShowConfiguration([&](HWND hDialog) {
        std::vector<NavigatorItem> items = NavigatorItems(hDialog);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ((NavigatorItem{"Info", 5, 0}), items[0]);
        HWND hPage = ActivePage(hDialog);
        ASSERT_NE(nullptr, hPage);
        EXPECT_NE(nullptr, ::GetDlgItem(hPage, IDC_INFO_STATUS));
        // The navigator's selection and the visible page are separate things, so both are checked.
        EXPECT_EQ(FindItem(hDialog, "Info"), SelectedItem(hDialog));
        // The caption is the display name with its version.
        EXPECT_STREQ(kDisplayName, CWnd(hDialog).GetWindowText());
    });
}

TEST_F(ConfigDialogTest, VirusListPagesStandUnderInfoOnlyWhenTheFirstListHasNames) {
    ShowConfiguration([&](HWND hDialog) {
        // With empty lists the tree is flat; any item below the root would be a virus-list page.
        for (const NavigatorItem& item : NavigatorItems(hDialog)) EXPECT_EQ(0, item.depth) << item.text;
        EXPECT_EQ(nullptr, PageWith(hDialog, IDC_VIRUS_COUNT)) << "no window for a page that is not added";
    });

    // Only the first list is filled, yet all eight pages must appear. Its middle name is empty and
    // still counts as a row, which makes the expected count 3 and not 2.
    theApp.m_virusLists[0] = {"EICAR-Test", "", "Zeta.B"};
    ShowConfiguration([&](HWND hDialog) {
        std::vector<NavigatorItem> items = NavigatorItems(hDialog);
        const char* captions[] = {"Virus List: 123",    "Virus List: A to C", "Virus List: D to G",
                                  "Virus List: H to L", "Virus List: M to R", "Virus List: S to U",
                                  "Virus List: V to W", "Virus List: X to Z"};
        // Info and the eight list pages make nine; the check also keeps the indexes 1 to 8 used
        // below within the vector.
        ASSERT_GE(items.size(), 9u);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(captions[i], items[1 + i].text);
            EXPECT_EQ(1, items[1 + i].depth);
        }
        // The message returns the state bits selected by the mask, so 0 means that the item is not
        // expanded.
        EXPECT_EQ(0, ::SendMessageA(Navigator(hDialog), TVM_GETITEMSTATE,
                                    reinterpret_cast<WPARAM>(FindItem(hDialog, "Info")), TVIS_EXPANDED))
            << "Info stays collapsed";

        HWND hPage = ShowPage(hDialog, "Virus List: 123", IDC_VIRUS_LIST);
        ASSERT_NE(nullptr, hPage);
        // The handle is kept across the page switches below, so the second count is taken from the
        // same list control.
        HWND hList = ::GetDlgItem(hPage, IDC_VIRUS_LIST);
        EXPECT_EQ(3, ::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0));
        EXPECT_STREQ("3", Text(hPage, IDC_VIRUS_COUNT).c_str());
        // A second activation adds nothing.
        ASSERT_NE(nullptr, ShowPage(hDialog, "Info", IDC_INFO_STATUS));
        ASSERT_NE(nullptr, ShowPage(hDialog, "Virus List: 123", IDC_VIRUS_LIST));
        EXPECT_EQ(3, ::SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0));
        // Another range with an empty list stays empty.
        HWND hOther = ShowPage(hDialog, "Virus List: A to C", IDC_VIRUS_LIST);
        ASSERT_NE(nullptr, hOther);
        // The pages share control ids, so different window handles are what proves that a second
        // page was opened.
        EXPECT_NE(hPage, hOther);
        EXPECT_EQ(0, ::SendDlgItemMessageA(hOther, IDC_VIRUS_LIST, LVM_GETITEMCOUNT, 0, 0));
    });
}

TEST_F(ConfigDialogTest, InfoTextsFollowTheEngineReport) {
    // The first fields go into the application object; the last three are the texts expected for
    // patterns, update date and status.
    struct Case {
        const char* name;
        int records;
        COleDateTime date;
        HRESULT hr;
        const char* message;
        const char* patterns;
        const char* updated;
        const char* status;
    };
    COleDateTime invalid(45000.0);
    // The date value stays valid as a number and only its status is changed. Such a date shows as
    // empty text, unlike the date 0.0, which shows as "Database not available".
    invalid.m_status = COleDateTime::invalid;
    // Day 45000 is March 15, 2023, and the .75 in the first case is a time of day that must not
    // appear. The status follows the result code alone: without a failure it is "Ready." even if a
    // message is left over, and with one it is the message, even an empty one. Zero records show
    // as "Database not available".
    const Case cases[] = {
        {"ready", 271828, COleDateTime(45000.75), CLastError::kNoFailure, "", "271828", "Wednesday, March 15, 2023", "Ready."},
        {"ready despite a message", 5, COleDateTime(45000.0), CLastError::kNoFailure, "Old news", "5", "Wednesday, March 15, 2023",
         "Ready."},
        {"records missing", 0, COleDateTime(45000.0), CLastError::kNoFailure, "", "Database not available",
         "Wednesday, March 15, 2023", "Ready."},
        {"date missing", 7, COleDateTime(0.0), CLastError::kNoFailure, "", "7", "Database not available", "Ready."},
        {"date invalid", 7, invalid, CLastError::kNoFailure, "", "7", "", "Ready."},
        {"a last error", 0, COleDateTime(0.0), HRESULT(0x80040067), "Antivirus engine unavailable.",
         "Database not available", "Database not available", "Antivirus engine unavailable."},
        {"an error without a message", 7, COleDateTime(45000.0), HRESULT(0x80004005), "", "7",
         "Wednesday, March 15, 2023", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_nBasesRecords = c.records;
        theApp.m_basesDate = c.date;
        theApp.m_config.m_lastError.Set(c.hr, "zntLoad", c.message);
        theApp.m_strEngineVersion = "8.2.0.14";
        theApp.m_config.m_strEngineFolder = "C:\\Plugin\\bin\\";
        theApp.m_config.m_strBasesFolder = "C:\\Plugin\\bin\\Bases\\";
        ShowConfiguration([&](HWND hDialog) {
            // No page switch is needed, because Info is already open when the dialog appears.
            HWND hPage = PageWith(hDialog, IDC_INFO_STATUS);
            ASSERT_NE(nullptr, hPage);
            EXPECT_STREQ(c.patterns, Text(hPage, IDC_INFO_PATTERNS).c_str());
            EXPECT_STREQ(c.updated, Text(hPage, IDC_INFO_UPDATED).c_str());
            EXPECT_STREQ(c.status, Text(hPage, IDC_INFO_STATUS).c_str());
            EXPECT_STREQ("8.2.0.14", Text(hPage, IDC_INFO_VERSION).c_str());
            EXPECT_STREQ("C:\\Plugin\\bin\\", Text(hPage, IDC_INFO_ENGINE_FOLDER).c_str());
            EXPECT_STREQ("C:\\Plugin\\bin\\Bases\\", Text(hPage, IDC_INFO_BASES_FOLDER).c_str());
            EXPECT_STREQ(kDisplayName, Text(hPage, IDC_INFO_PRODUCT).c_str());
        });
    }
    // A version the service never refreshed.
    theApp.m_strEngineVersion = "Unknown";
    ShowConfiguration(
        [&](HWND hDialog) { EXPECT_STREQ("Unknown", Text(PageWith(hDialog, IDC_INFO_VERSION), IDC_INFO_VERSION).c_str()); });
}
