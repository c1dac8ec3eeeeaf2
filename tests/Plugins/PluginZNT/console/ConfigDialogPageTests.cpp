// The Logging and Settings pages and the advanced response dialog, worked by a user in the
// configuration dialog.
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
// Each test seeds the global application object, hands ShowConfiguration a callback that works the
// dialog's controls, and compares the object's fields after the dialog has closed. The callback
// ends by clicking OK or Cancel, and the result code tells which of them closed the dialog.
// EventStates and AllEventBoxesEnabled read the Logging page's boxes as a group, while
// OpenAdvanced and kActionRows serve the tests of the advanced dialog. Two rules recur: the pages
// store their values at OK, whereas the advanced dialog writes its action slots as soon as it is
// confirmed itself.
class ConfigPageTest : public ConfigTest {
protected:
    // Session logging has to be marked capable before the dialog is built, since the Logging page
    // is added only then.
    void SetUp() override {
        ConfigTest::SetUp();
        BecomeConsole(true);
        theApp.m_bSessionLoggingCapable = 1;
    }
};

// The order matters: EventStates returns its answers by position, so the expected vectors in the
// tests follow this list.
const int kEventBoxes[] = {IDC_LOG_REQUEST_BLOCKED, IDC_LOG_REQUEST_ALLOWED, IDC_LOG_CONFIG_CHANGES,
                           IDC_LOG_DATABASE_UPDATES, IDC_LOG_DEBUG};

// The states of the five event boxes, in the order above.
std::vector<bool> EventStates(HWND hPage) {
    std::vector<bool> states;
    for (int id : kEventBoxes) states.push_back(IsChecked(hPage, id));
    return states;
}
// True only when all five boxes agree with bEnabled. A mixture gives false for either argument, so
// asking for false is not the same as negating the answer for true.
bool AllEventBoxesEnabled(HWND hPage, bool bEnabled) {
    for (int id : kEventBoxes)
        if (IsEnabled(hPage, id) != bEnabled) return false;
    return true;
}

const char kAdvancedCaption[] = "Advanced Response Configuration";

// The advanced dialog's rows, top to bottom, with the action slot each edits.
struct ActionRow {
    // Used only to name the row in a failure message; the controls are found by id.
    const char* label;
    int id;
    // Index into m_actions. The eleven rows cover slots 2 to 12 once each; slot 0 is the mode,
    // edited on the Settings page, and slot 1 has no row.
    int slot;
};
// Rows stand in screen order, which is not slot order: Cleaned comes first but edits slot 5, and
// Skipped (12) stands above Access Denied (11).
const ActionRow kActionRows[] = {
    {"Cleaned", 1078, 5},    {"Infected", 1079, 6},           {"Non-scanned", 1080, 2},
    {"Suspicious", 1081, 4}, {"Unexpected failure", 1082, 3}, {"Unknown error", 1083, 7},
    {"Corrupted", 1084, 8},  {"Password Protected", 1086, 9}, {"Cancelled", 1088, 10},
    {"Skipped", 1090, 12},   {"Access Denied", 1089, 11},
};

// Opens the advanced dialog from the Settings page (with "Custom" chosen); its window or null.
HWND OpenAdvanced(HWND hDialog) {
    HWND hSettings = ShowPage(hDialog, "Settings", IDC_SETTINGS_ADVANCED);
    if (!hSettings) return nullptr;
    // The Advanced button is enabled only while entry 2, "Custom", is chosen. This leaves a mark
    // on the page: if the configuration dialog is later closed with OK, the mode is stored as
    // custom.
    SelectEntry(hSettings, IDC_SETTINGS_ACTION, 2);
    if (!gui::WaitUntil([&] { return IsEnabled(hSettings, IDC_SETTINGS_ADVANCED); })) return nullptr;
    Click(hSettings, IDC_SETTINGS_ADVANCED);
    // The window can be found before it is shown, so the handle alone is not enough; a second wait
    // holds the caller back until it is visible.
    HWND hAdvanced = gui::WaitForWindow("#32770", kAdvancedCaption);
    return hAdvanced && gui::WaitUntil([&] { return ::IsWindowVisible(hAdvanced) != FALSE; }) ? hAdvanced : nullptr;
}
}  // namespace

TEST_F(ConfigPageTest, LoggingRadioEnablesTheEventBoxesAtOnceAndTheyKeepTheirStates) {
    // Logging starts off with an alternating pattern in the boxes, so a box that is swapped,
    // cleared or set by the radio button shows up in the comparison.
    theApp.m_bLoggingEnabled = 0;
    theApp.m_bLogRequestBlocked = 1;
    theApp.m_bLogRequestAllowed = 0;
    theApp.m_bLogConfigChanges = 1;
    theApp.m_bLogDatabaseUpdates = 0;
    theApp.m_bLogDebug = 1;
    const std::vector<bool> stored = {true, false, true, false, true};
    EXPECT_EQ(DSA_OK, ShowConfiguration([&](HWND hDialog) {
                  HWND hPage = ShowPage(hDialog, "Logging", IDC_LOGGING_ON);
                  ASSERT_NE(nullptr, hPage);
                  EXPECT_TRUE(IsChecked(hPage, IDC_LOGGING_OFF));
                  // Disabled boxes still show their stored states, which is why the states are
                  // compared apart from the enabling.
                  EXPECT_TRUE(AllEventBoxesEnabled(hPage, false));
                  EXPECT_EQ(stored, EventStates(hPage));

                  ASSERT_TRUE(ClickUntilChecked(hPage, IDC_LOGGING_ON, true));
                  // Polled because the enabling of the boxes is a separate change from the radio
                  // button's own check mark.
                  EXPECT_TRUE(gui::WaitUntil([&] { return AllEventBoxesEnabled(hPage, true); }));
                  EXPECT_EQ(stored, EventStates(hPage));
                  // A change made while logging is on, to prove that switching logging off again
                  // neither reverts nor loses it.
                  ASSERT_TRUE(ClickUntilChecked(hPage, IDC_LOG_REQUEST_ALLOWED, true));

                  ASSERT_TRUE(ClickUntilChecked(hPage, IDC_LOGGING_OFF, true));
                  EXPECT_TRUE(gui::WaitUntil([&] { return AllEventBoxesEnabled(hPage, false); }));
                  // The stored pattern with position 1, "request allowed", turned from false to
                  // true.
                  EXPECT_EQ((std::vector<bool>{true, true, true, false, true}), EventStates(hPage));
                  EXPECT_EQ(0, theApp.m_bLogRequestAllowed) << "nothing is stored before OK";
                  Click(hDialog, IDC_CONFIG_OK);
              }));
    // The disabled boxes are stored as they stand; only logging itself is off.
    EXPECT_EQ(0, theApp.m_bLoggingEnabled);
    EXPECT_EQ(1, theApp.m_bLogRequestBlocked);
    EXPECT_EQ(1, theApp.m_bLogRequestAllowed);
    EXPECT_EQ(1, theApp.m_bLogConfigChanges);
    EXPECT_EQ(0, theApp.m_bLogDatabaseUpdates);
    EXPECT_EQ(1, theApp.m_bLogDebug);
}

TEST_F(ConfigPageTest, SettingsShowTheStoredModeAndLevelAndStoreThemInTheirKnownForm) {
    // One round trip: mode and level are put into the configuration, the two shown texts and the
    // button state are expected on the page, and the stored pair is expected after OK.
    struct Case {
        int mode;
        int level;
        const char* shownMode;
        const char* shownLevel;
        bool advanced;
        int storedMode;
        int storedLevel;
    };
    // The first three rows are known values and come back unchanged. The last two are unknown
    // ones: mode 2 with level 0x1000 shows the first entry of both lists, and OK then writes 0 and
    // 0x2000 over them. Mode 3 alone enables the Advanced button.
    const Case cases[] = {
        {0, 0x2000, "Quarantine File", "Low (Faster)", false, 0, 0x2000},
        {1, 0x4000, "Discard File", "Medium", false, 1, 0x4000},
        {3, 0x8000, "Custom", "High (Slow)", true, 3, 0x8000},
        {2, 0x1000, "Quarantine File", "Low (Faster)", false, 0, 0x2000},
        {-1, 0, "Quarantine File", "Low (Faster)", false, 0, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", level " << c.level);
        theApp.m_config.m_actions[ACT_MODE] = c.mode;
        theApp.m_config.m_nHeuristicLevel = c.level;
        // With heuristics off the level list would be disabled, so they are switched on to check
        // the level in its normal state.
        theApp.m_config.m_bScanHeuristic = 1;
        EXPECT_EQ(DSA_OK, ShowConfiguration([&](HWND hDialog) {
                      HWND hPage = ShowPage(hDialog, "Settings", IDC_SETTINGS_ACTION);
                      ASSERT_NE(nullptr, hPage);
                      EXPECT_EQ((std::vector<std::string>{"Quarantine File", "Discard File", "Custom"}),
                                Entries(hPage, IDC_SETTINGS_ACTION));
                      EXPECT_EQ((std::vector<std::string>{"Low (Faster)", "Medium", "High (Slow)"}),
                                Entries(hPage, IDC_SETTINGS_LEVEL));
                      EXPECT_STREQ(c.shownMode,
                                   Entries(hPage, IDC_SETTINGS_ACTION)[Selection(hPage, IDC_SETTINGS_ACTION)].c_str());
                      EXPECT_STREQ(c.shownLevel,
                                   Entries(hPage, IDC_SETTINGS_LEVEL)[Selection(hPage, IDC_SETTINGS_LEVEL)].c_str());
                      EXPECT_EQ(c.advanced, IsEnabled(hPage, IDC_SETTINGS_ADVANCED));
                      // Nothing was edited, so a changed value after this click comes from showing
                      // the page and storing what it showed.
                      Click(hDialog, IDC_CONFIG_OK);
                  }));
        EXPECT_EQ(c.storedMode, theApp.m_config.m_actions[ACT_MODE]);
        EXPECT_EQ(c.storedLevel, theApp.m_config.m_nHeuristicLevel);
    }
}

// The counterpart of the unknown-value row above: mode 2 and level 0x1000 turn into 0 and 0x2000
// once the page has been shown, but stay as they are when the user never opens it. The check boxes
// are stored either way, as 0 or 1.
TEST_F(ConfigPageTest, SettingsNeverShownKeepModeAndLevelAndStoreTheBoxesAsTheyWere) {
    CPluginConfig& c = theApp.m_config;
    c.m_actions[ACT_MODE] = 2;
    c.m_nHeuristicLevel = 0x1000;
    c.m_bScanPacked = 0;
    c.m_bScanArchives = 1;
    c.m_bScanEmailDatabase = 0;
    c.m_bScanEmailPlain = 1;
    c.m_bScanHeuristic = 5;  // a stored byte other than 1
    c.m_bScanRedundant = 7;
    // No ShowPage call here on purpose; opening Settings would change what the two lists store.
    EXPECT_EQ(DSA_OK, ShowConfiguration([&](HWND hDialog) { Click(hDialog, IDC_CONFIG_OK); }));
    EXPECT_EQ(2, c.m_actions[ACT_MODE]);
    EXPECT_EQ(0x1000, c.m_nHeuristicLevel);
    // Only the last two values differ from what was set: the bytes 5 and 7 count as checked and
    // come back as 1.
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 1, 1}),
              (std::vector<int>{c.m_bScanPacked, c.m_bScanArchives, c.m_bScanEmailDatabase, c.m_bScanEmailPlain,
                                c.m_bScanHeuristic, c.m_bScanRedundant}));
}

TEST_F(ConfigPageTest, LevelListFollowsHeuristicsAndAdvancedFollowsCustom) {
    theApp.m_config.m_bScanHeuristic = 0;
    theApp.m_config.m_nHeuristicLevel = 0x4000;
    EXPECT_EQ(DSA_OK, ShowConfiguration([&](HWND hDialog) {
                  HWND hPage = ShowPage(hDialog, "Settings", IDC_SETTINGS_LEVEL);
                  ASSERT_NE(nullptr, hPage);
                  EXPECT_FALSE(IsEnabled(hPage, IDC_SETTINGS_LEVEL));
                  // Level 0x4000 is entry 1, "Medium", and it is selected even though the list is
                  // disabled.
                  EXPECT_EQ(1, Selection(hPage, IDC_SETTINGS_LEVEL));
                  ASSERT_TRUE(ClickUntilChecked(hPage, IDC_SETTINGS_HEURISTIC, true));
                  EXPECT_TRUE(gui::WaitUntil([&] { return IsEnabled(hPage, IDC_SETTINGS_LEVEL); }));
                  // The new level is chosen while the list is enabled and has to survive the
                  // disabling that follows.
                  SelectEntry(hPage, IDC_SETTINGS_LEVEL, 2);
                  ASSERT_TRUE(ClickUntilChecked(hPage, IDC_SETTINGS_HEURISTIC, false));
                  EXPECT_TRUE(gui::WaitUntil([&] { return !IsEnabled(hPage, IDC_SETTINGS_LEVEL); }));
                  EXPECT_EQ(2, Selection(hPage, IDC_SETTINGS_LEVEL)) << "a disabled list keeps its entry";

                  // The sequence enters "Custom" twice and leaves it once for each of the other
                  // entries. It ends on entry 1, "Discard File", which is the mode checked after
                  // OK.
                  for (int entry : {2, 0, 2, 1}) {
                      SelectEntry(hPage, IDC_SETTINGS_ACTION, entry);
                      EXPECT_EQ(entry == 2, IsEnabled(hPage, IDC_SETTINGS_ADVANCED)) << "entry " << entry;
                  }
                  Click(hDialog, IDC_CONFIG_OK);
              }));
    EXPECT_EQ(0, theApp.m_config.m_bScanHeuristic);
    // Entry 2, "High (Slow)", is stored as 0x8000 although heuristics are off.
    EXPECT_EQ(0x8000, theApp.m_config.m_nHeuristicLevel) << "stored from the disabled list";
    EXPECT_EQ(VIRAL_DISCARD, theApp.m_config.m_actions[ACT_MODE]);
}

TEST_F(ConfigPageTest, AdvancedDialogShowsElevenRowsAndCancelStoresNothing) {
    // Points into the live configuration, so the comparisons below see a stored value at once.
    int* actions = theApp.m_config.m_actions;
    // Out-of-range values show as "Quarantine file".
    const int stored[13] = {3, 7, 1, 2, 5, 0, 1, -1, 2, 1, 0, 2, 1};
    // Slots 4 and 7 get the unknown actions 5 and -1, which their rows must show as entry 0. Slots
    // 0 and 1 hold 3 and 7 and have no row, so they must simply stay. The array is filled once for
    // all three ways of closing, which works because none of them may change it.
    std::copy(stored, stored + 13, actions);
    struct Close {
        const char* name;
        std::function<void(HWND)> close;
    };
    // Three routes to the same outcome. Escape needs the keyboard focus inside the advanced dialog
    // first, and the close box is posted rather than sent so that the test does not wait inside
    // the dialog's own closing.
    const Close closes[] = {
        {"Cancel", [](HWND h) { Click(h, IDC_ADVANCED_CANCEL); }},
        {"Escape",
         [](HWND h) {
             gui::FocusControl(::GetDlgItem(h, IDC_ACTION_SKIPPED));
             gui::PressKeys({}, VK_ESCAPE, [h] { return !::IsWindow(h); });
         }},
        {"close box", [](HWND h) { ::PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const Close& close : closes) {
        SCOPED_TRACE(close.name);
        EXPECT_EQ(DSA_ERROR_CANCELLED, ShowConfiguration([&](HWND hDialog) {
                      HWND hAdvanced = OpenAdvanced(hDialog);
                      ASSERT_NE(nullptr, hAdvanced);
                      for (const ActionRow& row : kActionRows) {
                          EXPECT_EQ((std::vector<std::string>{"Quarantine file", "Discard file", "Pass file on"}),
                                    Entries(hAdvanced, row.id))
                              << row.label;
                          // The same rule as the dialog's: 1 and 2 show as themselves, all else as
                          // 0.
                          int shown = stored[row.slot] == 1 || stored[row.slot] == 2 ? stored[row.slot] : 0;
                          EXPECT_EQ(shown, Selection(hAdvanced, row.id)) << row.label;
                          // Moves the selection to the opposite end, so 0 becomes 2 and 2 becomes
                          // 0, while a row at 1 stays at 1. Cancelling therefore has real changes
                          // to throw away.
                          SelectEntry(hAdvanced, row.id, 2 - shown);
                      }
                      close.close(hAdvanced);
                      EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hAdvanced); }));
                      Click(hDialog, IDC_CONFIG_CANCEL);
                  }));
        // The whole array is compared, so a write to a slot without a row would be noticed as
        // well.
        EXPECT_EQ(std::vector<int>(stored, stored + 13), std::vector<int>(actions, actions + 13));
    }
}

TEST_F(ConfigPageTest, AdvancedDialogOkStoresEveryRowAtOnceWhateverTheConfigurationDialogDoesAfter) {
    int* actions = theApp.m_config.m_actions;
    // Slot 12 starts at an unknown 5 and the other row slots at 0; 3 and 7 in slots 0 and 1 must
    // outlive the dialog's OK.
    const int stored[13] = {3, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    std::copy(stored, stored + 13, actions);
    std::vector<int> expected(stored, stored + 13);
    EXPECT_EQ(DSA_ERROR_CANCELLED, ShowConfiguration([&](HWND hDialog) {
                  HWND hAdvanced = OpenAdvanced(hDialog);
                  ASSERT_NE(nullptr, hAdvanced);
                  int n = 0;
                  for (const ActionRow& row : kActionRows) {
                      // Gives 1, 2, 0, 1, 2, 0 and so on down the rows: Cleaned gets 1, Infected
                      // 2, Non-scanned 0. Neighbouring rows always differ, so a value stored in
                      // the wrong slot is likely to show.
                      int choice = ++n % 3;
                      SelectEntry(hAdvanced, row.id, choice);
                      expected[static_cast<size_t>(row.slot)] = choice;
                  }
                  Click(hAdvanced, IDC_ADVANCED_OK);
                  EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hAdvanced); }));
                  // Checked while the configuration dialog is still open, which proves that the
                  // advanced dialog stores by itself and does not wait for the outer OK.
                  EXPECT_EQ(expected, std::vector<int>(actions, actions + 13)) << "stored when confirmed";
                  Click(hDialog, IDC_CONFIG_CANCEL);
              }));
    // The mode (slot 0) was the page's to store, and the page was not applied.
    EXPECT_EQ(expected, std::vector<int>(actions, actions + 13));

    // Changing only "Skipped" changes only its slot (12), and Enter confirms. Untouched rows
    // keep 0, 1 and 2; an unknown action shown as "Quarantine file" is stored as 0.
    actions[ACT_INFECTED] = 5;
    actions[ACT_CANCELLED] = -1;
    // The expectation is copied after the two unknown actions were set, then corrected to the 0
    // that confirming turns them into.
    std::vector<int> before(actions, actions + 13);
    before[ACT_INFECTED] = 0;
    before[ACT_CANCELLED] = 0;
    EXPECT_EQ(DSA_OK, ShowConfiguration([&](HWND hDialog) {
                  HWND hAdvanced = OpenAdvanced(hDialog);
                  ASSERT_NE(nullptr, hAdvanced);
                  // Skipped was the tenth row in the first part and got 10 % 3 = 1, so choosing
                  // entry 0 is a real change.
                  SelectEntry(hAdvanced, IDC_ACTION_SKIPPED, 0);
                  // The focus goes to a list, not to the OK button, so that Enter has to reach OK
                  // as the dialog's default action.
                  gui::FocusControl(::GetDlgItem(hAdvanced, IDC_ACTION_CLEANED));
                  gui::PressKeys({}, VK_RETURN, [&] { return !::IsWindow(hAdvanced); });
                  EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hAdvanced); }));
                  Click(hDialog, IDC_CONFIG_OK);
              }));
    std::vector<int> skippedOnly = before;
    skippedOnly[ACT_SKIPPED] = 0;
    skippedOnly[ACT_MODE] = VIRAL_CUSTOM;  // the page, shown with "Custom" chosen
    EXPECT_EQ(skippedOnly, std::vector<int>(actions, actions + 13));
}

TEST_F(ConfigPageTest, AdvancedDialogDisablesTheConfigurationDialogSoNoSecondOneOpensAndOkWaits) {
    int* actions = theApp.m_config.m_actions;
    actions[ACT_INFECTED] = 0;
    theApp.m_config.m_bScanPacked = 0;
    EXPECT_EQ(DSA_ERROR_CANCELLED, ShowConfiguration([&](HWND hDialog) {
                  HWND hSettings = ShowPage(hDialog, "Settings", IDC_SETTINGS_PACKED);
                  ASSERT_NE(nullptr, hSettings);
                  // Ticked before the advanced dialog opens, so that an OK that got through would
                  // turn the stored 0 into 1 and be seen.
                  ASSERT_TRUE(ClickUntilChecked(hSettings, IDC_SETTINGS_PACKED, true));
                  HWND hAdvanced = OpenAdvanced(hDialog);
                  ASSERT_NE(nullptr, hAdvanced);
                  ExpectModalToDialog(hDialog, hAdvanced, hSettings, IDC_SETTINGS_ADVANCED);
                  EXPECT_EQ(1, CountWindows(hDialog, kAdvancedCaption));
                  // Windows passes no mouse input to a disabled window, so this click must have no
                  // effect. Since an absence is being tested, the wait is expected to run out, and
                  // its limit is kept short.
                  MouseClick(hDialog, IDC_CONFIG_OK);
                  EXPECT_FALSE(gui::WaitUntil([&] { return theApp.m_config.m_bScanPacked != 0; }, 500))
                      << "OK applied the pages under the advanced dialog";
                  SelectEntry(hAdvanced, IDC_ACTION_INFECTED, 2);
                  Click(hAdvanced, IDC_ADVANCED_OK);
                  ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hAdvanced); }));
                  // The owner has to be enabled again by the time the advanced dialog is gone,
                  // otherwise the user could not go on.
                  EXPECT_TRUE(::IsWindowEnabled(hDialog));
                  Click(hDialog, IDC_CONFIG_CANCEL);
              }));
    // The two dialogs end differently: the advanced one was confirmed and keeps its 2, while the
    // page's tick was dropped by Cancel.
    EXPECT_EQ(2, actions[ACT_INFECTED]) << "what the one dialog confirmed";
    EXPECT_EQ(0, theApp.m_config.m_bScanPacked);
}
