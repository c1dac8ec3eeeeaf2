// The console's dialogs, item lists and bitmaps, loaded and created as the pages use them.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"

namespace {

// Compared with the template's whole style, so an extra bit such as WS_VISIBLE fails as much as a
// missing one.
const DWORD kPageStyle = WS_CHILD | WS_CAPTION | DS_SETFONT;
const DWORD kModalStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Style bits a control must have, and bits it must not have.
struct Control {
    int id;
    const char* cls;
    const char* text;  // nullptr: not checked
    // For a button the low type bits are compared as a number, so leaving this at 0 still demands
    // a plain push button. For the other classes 0 checks nothing.
    DWORD set = 0;
    DWORD clear = 0;
};

// What one dialog template must contain. The size is in dialog units, and the style must match
// exactly, while a control's style is checked just for the bits its row names.
struct Template {
    int id;
    const char* caption;
    short cx, cy;
    DWORD style;
    std::vector<Control> controls;
};

// A button type with the value 1. Among the set bits it names the kind of button; among the clear
// bits it says that Cancel must not be the default.
const DWORD kDefault = BS_DEFPUSHBUTTON;
const DWORD kHidden = WS_VISIBLE;  // as a bit that must be clear

// Built at the first call and then shared. A new dialog belongs in here to be covered by the loops
// over templates; a control without a row still has its position checked.
const std::vector<Template>& Templates() {
    static const std::vector<Template> templates = {
        {IDD_CONFIG, kDisplayName, 381, 250,
         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND | DS_SETFONT,
         {{IDC_CONFIG_OK, "Button", "OK", kDefault | WS_TABSTOP | WS_VISIBLE},
          {IDC_CONFIG_CANCEL, "Button", "Cancel", WS_TABSTOP, kDefault},
          {IDC_CONFIG_APPLY, "Button", "Apply", WS_TABSTOP | WS_DISABLED, kHidden},
          {IDC_CONFIG_HELP, "Button", "Help", WS_TABSTOP},
          {IDC_CONFIG_SHEET, "Static", "", SS_GRAYRECT}}},
        {IDD_INFO, "Info", 254, 204, kPageStyle,
         {{IDC_INFO_PRODUCT, "Static", kDisplayName},
          {IDC_INFO_COPYRIGHT, "Static", nullptr},
          {IDC_INFO_TRADEMARK, "Static", nullptr},
          {IDC_INFO_ENGINE_NOTICE, "Static", nullptr},
          {IDC_INFO_VERSION, "Static", "Unknown", SS_SUNKEN},
          {IDC_INFO_STATUS, "Static", "Ready.", SS_SUNKEN},
          {IDC_INFO_PATTERNS, "Static", "Unknown", SS_SUNKEN},
          {IDC_INFO_UPDATED, "Static", "Unknown", SS_SUNKEN},
          {IDC_INFO_ENGINE_FOLDER, "Static", "", SS_SUNKEN | SS_LEFTNOWORDWRAP},
          {IDC_INFO_BASES_FOLDER, "Static", "", SS_SUNKEN | SS_LEFTNOWORDWRAP}}},
        {IDD_VIRUS_LIST, "", 254, 204, kPageStyle,
         {{IDC_VIRUS_LIST, "SysListView32", nullptr,
           LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP},
          {IDC_VIRUS_COUNT, "Static", "0"}}},
        {IDD_LOGGING, "Logging", 254, 204, kPageStyle,
         {{IDC_LOGGING_OFF, "Button", "Do &not log events for this plugin",
           BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
          {IDC_LOGGING_ON, "Button", "&Log these events", BS_AUTORADIOBUTTON, WS_GROUP},
          {IDC_LOG_REQUEST_BLOCKED, "Button", "Request blocked", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_LOG_REQUEST_ALLOWED, "Button", "Request allowed", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_LOG_CONFIG_CHANGES, "Button", "Configuration changes", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_LOG_DATABASE_UPDATES, "Button", "Antivirus database updates", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_LOG_DEBUG, "Button", "Debug", BS_AUTOCHECKBOX | WS_TABSTOP}}},
        {IDD_SETTINGS, "Settings", 254, 204, kPageStyle,
         {{IDC_SETTINGS_QUESTION, "Static", "When a virus is detected, what would you like to do with the file?"},
          {IDC_SETTINGS_ACTION_LABEL, "Static", "Action to take:"},
          {IDC_SETTINGS_ACTION, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_SETTINGS_ADVANCED, "Button", "Advanced"},
          {IDC_SETTINGS_PACKED, "Button", "Check packed files", BS_AUTOCHECKBOX},
          {IDC_SETTINGS_ARCHIVES, "Button", "Check archives", BS_AUTOCHECKBOX},
          {IDC_SETTINGS_EMAIL_DATABASES, "Button", "Check e-mail databases", BS_AUTOCHECKBOX},
          {IDC_SETTINGS_EMAIL_PLAIN, "Button", "Check plain e-mail", BS_AUTOCHECKBOX},
          {IDC_SETTINGS_HEURISTIC, "Button", "Scan for malicious behavior (requires restart)", BS_AUTOCHECKBOX},
          {IDC_SETTINGS_LEVEL, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT}}},
        {IDD_ADVANCED_RESPONSE, "Advanced Response Configuration", 227, 239, kModalStyle,
         {{IDC_ACTION_CLEANED, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_INFECTED, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_NOT_SCANNED, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_SUSPICIOUS, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_UNEXPECTED_FAILURE, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_UNKNOWN, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_CORRUPTED, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_PASSWORD_PROTECTED, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_CANCELLED, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_SKIPPED, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_ACTION_ACCESS_DENIED, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {ID_HELP, "Button", "Help", WS_VISIBLE},
          {IDC_ADVANCED_OK, "Button", "OK", kDefault | WS_VISIBLE},
          {IDC_ADVANCED_CANCEL, "Button", "Cancel", WS_VISIBLE, kDefault}}},
        {IDD_SCANNING_RULES, "Scanning rules", 254, 198, kPageStyle,
         {{IDC_RULES_LIST, "SysListView32", nullptr, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER},
          {IDC_RULES_EDIT, "Button", "Edit...", WS_DISABLED},
          {IDC_RULES_NEW, "Button", "New...", WS_DISABLED},
          {IDC_RULES_REMOVE, "Button", "Remove", WS_DISABLED}}},
        {IDD_EDIT_OVERRIDE, "Edit Override", 201, 70, kModalStyle,
         {{IDC_OVERRIDE_CONTENT_TYPE, "Button", "Content-Type", BS_AUTORADIOBUTTON | WS_GROUP},
          {IDC_OVERRIDE_SITE_NAME, "Button", "Site name", BS_AUTORADIOBUTTON, WS_GROUP},
          {IDC_OVERRIDE_FILE_NAME, "Button", "File name", BS_AUTORADIOBUTTON, WS_GROUP},
          // The list starts the next group, so that the radio group ends at "File name".
          {IDC_OVERRIDE_COMPARISON, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_GROUP, CBS_SORT},
          // The dialog lower-cases typed letters: ES_LOWERCASE would change the stored text too.
          {IDC_OVERRIDE_TEXT, "Edit", "", ES_AUTOHSCROLL, ES_MULTILINE | ES_LOWERCASE},
          {IDOK, "Button", "OK", kDefault},
          {IDCANCEL, "Button", "Cancel", 0, kDefault}}},
        {IDD_CUSTOM_RESPONSES, "Custom responses", 254, 204, kPageStyle,
         {{IDC_RESPONSE_FORMAT, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_RESPONSE_KIND, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_RESPONSE_TITLE_LABEL, "Static", "Title"},
          {IDC_RESPONSE_TITLE, "Edit", "", ES_MULTILINE | ES_WANTRETURN | WS_HSCROLL | WS_VSCROLL},
          {IDC_RESPONSE_BODY, "Edit", "", ES_MULTILINE | ES_WANTRETURN | WS_HSCROLL | WS_VSCROLL},
          {IDC_RESPONSE_PLACEHOLDER, "ComboBox", nullptr, CBS_DROPDOWNLIST, CBS_SORT},
          {IDC_RESPONSE_ADD, "Button", "Add", WS_DISABLED},
          {IDC_RESPONSE_IMPORT_TITLE, "Button", "Import Title", 0, WS_DISABLED},
          {IDC_RESPONSE_IMPORT_BODY, "Button", "Import Body", 0, WS_DISABLED}}},
        {IDD_UPDATES, "Updates", 247, 100, kPageStyle,
         {{IDC_PROXY_USE, "Button", "Use proxy server for updates", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_PROXY_AUTO_DETECT, "Button", "Auto detect proxy address", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_PROXY_ADDRESS, "Edit", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, ES_NUMBER | ES_PASSWORD},
          {IDC_PROXY_PORT, "Edit", "", WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP},
          {IDC_PROXY_REQUIRES_AUTH, "Button", "Proxy requires authentication", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_PROXY_USER_NAME, "Edit", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, ES_PASSWORD},
          {IDC_PROXY_PASSWORD, "Edit", "", WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP}}},
        {IDD_USER_SETUP, "User setup", 254, 204, kPageStyle,
         {{IDC_USERS_APPLY_TO_ALL, "Button", "Apply plugin to all users", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_USERS_LIST, "SysListView32", nullptr,
           LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP},
          {IDC_USERS_SET, "Button", "Set...", WS_TABSTOP},
          {IDC_USERS_CLEAR, "Button", "Clear...", WS_TABSTOP}}},
        {IDD_QUICK_SCAN, "Quick scan", 254, 204, kPageStyle,
         {{IDC_QUICK_FOLDER_GROUP, "Button", "Scan a folder / drive", BS_GROUPBOX},
          {IDC_QUICK_FOLDER, "Edit", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
          {IDC_QUICK_BROWSE_FOLDER, "Button", "...", WS_TABSTOP},
          {IDC_QUICK_SCAN_FOLDER, "Button", "Scan", WS_TABSTOP},
          {IDC_QUICK_SUB_FOLDERS, "Button", "Scan sub-folders", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_QUICK_FILE_GROUP, "Button", "Scan a specific file", BS_GROUPBOX},
          {IDC_QUICK_FILE, "Edit", "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
          {IDC_QUICK_BROWSE_FILE, "Button", "...", WS_TABSTOP},
          {IDC_QUICK_SCAN_FILE, "Button", "Scan", WS_TABSTOP},
          {IDC_QUICK_ACTION_LABEL, "Static", "Action:"},
          {IDC_QUICK_ACTION, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_TABSTOP, CBS_SORT},
          {IDC_QUICK_PACKED, "Button", "Check packed files", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_QUICK_EMAIL_DATABASES, "Button", "Check e-mail databases", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_QUICK_ARCHIVES, "Button", "Check archives", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_QUICK_EMAIL_PLAIN, "Button", "Check plain e-mail", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_QUICK_HEURISTIC, "Button", "Scan for malicious behavior", BS_AUTOCHECKBOX | WS_TABSTOP},
          {IDC_QUICK_LEVEL, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, CBS_SORT},
          {IDC_QUICK_UNAVAILABLE, "Static",
           "File scanning is not currently available. This could be because of a problem with the current "
           "plugins installation or because you are connecting remotely.",
           0, kHidden}}},
        {IDD_PROGRESS, "Progress...", 254, 204, kPageStyle,
         {{IDC_PROGRESS_GROUP, "Button", "", BS_GROUPBOX},
          {IDC_PROGRESS_FOLDER, "Static", "", SS_SUNKEN | SS_CENTERIMAGE},
          {IDC_PROGRESS_ABORT, "Button", "Abort scan", WS_TABSTOP, WS_DISABLED},
          {IDC_PROGRESS_FILE, "Static", "", SS_SUNKEN | SS_CENTERIMAGE},
          {IDC_PROGRESS_BAR, "msctls_progress32", nullptr, PBS_SMOOTH},
          {IDC_PROGRESS_SAVE_REPORT, "Button", "Save Report", WS_TABSTOP | WS_DISABLED},
          {IDC_PROGRESS_LEFT_GROUP, "Button", "", BS_GROUPBOX},
          {IDC_PROGRESS_RIGHT_GROUP, "Button", "", BS_GROUPBOX},
          {IDC_PROGRESS_RESULTS, "SysListView32", nullptr, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP},
          {IDC_COUNT_CLEAN, "Static", "0"},
          {IDC_COUNT_SUSPICIOUS, "Static", "0"},
          {IDC_COUNT_INFECTED, "Static", "0"},
          {IDC_COUNT_NOT_SCANNED, "Static", "0"},
          {IDC_COUNT_ERRORS, "Static", "0"},
          {IDC_COUNT_ACCESS_DENIED, "Static", "0"},
          {IDC_COUNT_CORRUPTED, "Static", "0"},
          {IDC_COUNT_CLEANED, "Static", "0"},
          {IDC_COUNT_DELETED, "Static", "0"},
          {IDC_COUNT_IGNORED, "Static", "0"},
          {IDC_COUNT_PASSWORD_PROTECTED, "Static", "0"},
          {IDC_COUNT_FOLDERS, "Static", "0"},
          {IDC_COUNT_FILES, "Static", "0"}}},
    };
    return templates;
}

// Returns null for an unknown id and then leaves the size alone. The memory belongs to the module,
// so the caller must not free it.
const WORD* LoadTemplate(int id, DWORD* pSize = nullptr) {
    // The running executable itself, so the console's resources must be linked into the test
    // program.
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found) return nullptr;
    if (pSize) *pSize = ::SizeofResource(module, found);
    return static_cast<const WORD*>(::LockResource(::LoadResource(module, found)));
}

// The extended layout opens with version 1 and the mark 0xFFFF. In the plain layout the same two
// words are the dialog's style, low word first.
bool IsExtended(const WORD* words) { return words[0] == 1 && words[1] == 0xFFFF; }

// Style, width and height from the header of either layout.
void ReadHeader(const WORD* words, DWORD* pStyle, short* pCx, short* pCy) {
    // The extended header puts version, mark, help id and extended style before the style, six
    // words in all; the plain header begins with the style.
    const WORD* p = IsExtended(words) ? words + 6 : words;
    *pStyle = p[0] | (static_cast<DWORD>(p[1]) << 16);
    // Word index of the width, with the height right after it. Style, extended style, item count,
    // x and y come first: 2 + 2 + 1 + 1 + 1 = 7 words in the plain layout.
    int size = IsExtended(words) ? 11 : 7;
    *pCx = static_cast<short>(words[size]);
    *pCy = static_cast<short>(words[size + 1]);
}

// The styles of the template's items by id, as the template gives them: the dialog manager
// turns some into others when it creates the controls (a border into a client edge).
std::map<int, DWORD> ItemStyles(const WORD* words) {
    bool extended = IsExtended(words);
    // The first field of variable length, directly after the height at word 12 or 8. From here on
    // positions have to be found by walking.
    size_t pos = extended ? 13 : 9;  // the menu field
    // Steps over a field that is either the mark 0xFFFF with an ordinal, two words, or a
    // zero-terminated string of 16-bit characters.
    auto skipField = [&] {
        if (words[pos] == 0xFFFF) {
            pos += 2;
            return;
        }
        // The increment in the condition also passes the terminator, so an empty string moves the
        // position by one word.
        while (words[pos++] != 0) {
        }
    };
    skipField();  // menu
    skipField();  // class
    skipField();  // title
    // These words and the face name exist because the templates carry DS_SETFONT. For a template
    // without it the two steps would run into the items.
    pos += extended ? 3 : 1;  // point size; weight, italic and character set
    skipField();  // face name
    std::map<int, DWORD> styles;
    int count = words[extended ? 8 : 4];
    for (int i = 0; i < count; ++i) {
        // Positions count words, so an even one is a 4-byte boundary: 37 moves to 38, while 38
        // stays.
        pos += pos % 2;  // items start on a 4-byte boundary
        // An extended item has its help id and extended style before the style, so the style sits
        // at words 4 and 5 instead of 0 and 1.
        DWORD style = extended ? words[pos + 4] | (words[pos + 5] << 16) : words[pos] | (words[pos + 1] << 16);
        // Now at the id, past the styles and the four words of position and size.
        pos += extended ? 10 : 8;
        // 0xFFFF is the id of controls that need none, usually labels. They share the key -1,
        // where the last one read stays.
        int id = words[pos] == 0xFFFF ? -1 : words[pos];
        // The id takes a double word in the extended layout and one word in the plain one. Its low
        // word, read above, is enough for the ids used here.
        pos += extended ? 2 : 1;
        skipField();  // class
        skipField();  // title
        // A byte count followed by the data, rounded up to whole words: a count of 0 steps over
        // one word, a count of 3 over three.
        pos += 1 + (words[pos] + 1) / 2;  // creation data
        styles[id] = style;
    }
    return styles;
}

// Gives an empty string when the call fails, for example for a null window, so a comparison with a
// class name fails instead of crashing.
std::string ClassOf(HWND hWnd) {
    char name[64] = "";
    ::GetClassNameA(hWnd, name, sizeof name);
    return name;
}

// Cuts texts at 511 characters, which leaves room for the longest text in the table.
std::string TextOf(HWND hWnd) {
    char text[512] = "";
    ::GetWindowTextA(hWnd, text, sizeof text);
    return text;
}

// True for WM_INITDIALOG lets the dialog manager set the focus; the other messages get its default
// handling. Nothing is filled in, so the controls show what the template gives them.
INT_PTR CALLBACK TrivialProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A hidden top-level window for the pages to be children of; the tests skip without a display.
class ConsoleDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the list view and progress bar classes. Without them the dialogs that contain
        // such controls could not be created.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&controls);
        m_parent = ::CreateWindowExA(0, "Static", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                     nullptr, nullptr, nullptr);
        // A skip in SetUp keeps the test body from running, but TearDown still follows and
        // therefore checks for null.
        if (!m_parent) GTEST_SKIP() << "no display to create windows on";
    }
    void TearDown() override {
        // Takes along the pages and dialogs created under it, including one that a failed ASSERT
        // left open.
        if (m_parent) ::DestroyWindow(m_parent);
    }
    // Creates pages and modal dialogs alike as modeless ones, so the call returns at once. The
    // caller destroys the window.
    HWND Create(int id) {
        return ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr),
                                            reinterpret_cast<const DLGTEMPLATE*>(LoadTemplate(id)), m_parent,
                                            TrivialProc, 0);
    }
    HWND m_parent = nullptr;
};

// Reads just the resources and needs no window, so it runs without a display too.
TEST(ConsoleTemplates, HeadersHaveTheirLayoutStyleAndSize) {
    for (const Template& t : Templates()) {
        SCOPED_TRACE(t.id);
        const WORD* words = LoadTemplate(t.id);
        ASSERT_NE(words, nullptr);
        // Only the Info page uses the extended layout; its first word is 1.
        EXPECT_EQ(IsExtended(words), t.id == IDD_INFO);
        DWORD style = 0;
        short cx = 0, cy = 0;
        ReadHeader(words, &style, &cx, &cy);
        EXPECT_EQ(style, t.style);
        // In dialog units as stored in the template, before any scaling by the font.
        EXPECT_EQ(cx, t.cx);
        EXPECT_EQ(cy, t.cy);
    }
}

TEST_F(ConsoleDialogs, EveryTemplateCreatesWithItsCaptionFontAndControls) {
    for (const Template& t : Templates()) {
        SCOPED_TRACE(t.id);
        HWND hDlg = Create(t.id);
        ASSERT_NE(hDlg, nullptr);
        EXPECT_EQ(TextOf(hDlg), t.caption);
        LOGFONTA font{};
        ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(hDlg, WM_GETFONT, 0, 0)), sizeof font, &font);
        // GetObject returns the face the font was created with, so the check does not depend on
        // the font that GDI picks for it.
        EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
        // Read from the resource, not from the windows created above, whose styles may have been
        // changed.
        std::map<int, DWORD> styles = ItemStyles(LoadTemplate(t.id));
        for (const Control& c : t.controls) {
            SCOPED_TRACE(c.id);
            HWND hControl = ::GetDlgItem(hDlg, c.id);
            ASSERT_NE(hControl, nullptr);
            // Window class names do not depend on case, so neither does the check.
            EXPECT_STRCASEEQ(ClassOf(hControl).c_str(), c.cls);
            if (c.text) {
                EXPECT_EQ(TextOf(hControl), c.text);
            }
            DWORD style = styles[c.id];
            // Button kinds are a number in the low bits, not flags.
            if (std::strcmp(c.cls, "Button") == 0) {
                // BS_AUTORADIOBUTTON is 9 and contains the 1 of BS_DEFPUSHBUTTON, so a test for
                // set bits would take a radio button for a default button.
                EXPECT_EQ(style & BS_TYPEMASK, c.set & BS_TYPEMASK);
                // The remaining bits are flags such as WS_TABSTOP: those named must be there, and
                // others may be.
                EXPECT_EQ(style & ~BS_TYPEMASK & c.set, c.set & ~BS_TYPEMASK);
            } else {
                // CBS_DROPDOWNLIST is 3 and needs both low bits, so a CBS_DROPDOWN box with 2
                // fails here.
                EXPECT_EQ(style & c.set, c.set);
            }
            // Holds for all classes, for example CBS_SORT on a list whose order has a meaning.
            EXPECT_EQ(style & c.clear, 0u);
        }
        ::DestroyWindow(hDlg);
    }
}

TEST_F(ConsoleDialogs, EveryControlLiesInsideItsDialog) {
    for (const Template& t : Templates()) {
        SCOPED_TRACE(t.id);
        HWND hDlg = Create(t.id);
        ASSERT_NE(hDlg, nullptr);
        // Goes from dialog units to pixels with the dialog's own font, so the area and the
        // controls' rectangles can be compared.
        RECT area{0, 0, t.cx, t.cy};
        ::MapDialogRect(hDlg, &area);
        // Walks the real child windows, so labels and other controls missing from the table are
        // measured too.
        for (HWND child = ::GetWindow(hDlg, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            // Filled in screen coordinates, then mapped to the dialog's client area as two points,
            // the two corners of the rectangle.
            RECT r;
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&r), 2);
            // A drop-down list's height includes its closed list.
            if (ClassOf(child) == "ComboBox") r.bottom = r.top + 12;
            SCOPED_TRACE(::GetDlgCtrlID(child));
            // Touching an edge is allowed on all four sides.
            EXPECT_GE(r.left, area.left);
            EXPECT_GE(r.top, area.top);
            EXPECT_LE(r.right, area.right);
            EXPECT_LE(r.bottom, area.bottom);
        }
        ::DestroyWindow(hDlg);
    }
}

TEST_F(ConsoleDialogs, InfoPageShowsItsPictureAtTheBitmapsSize) {
    HWND hDlg = Create(IDD_INFO);
    ASSERT_NE(hDlg, nullptr);
    // The child on top is the one the template creates first, so the picture must stay the first
    // item of the Info template.
    HWND picture = ::GetWindow(hDlg, GW_CHILD);  // the first control
    ASSERT_NE(picture, nullptr);
    // The kind of a static control is a number in the low bits, like that of a button, so the bits
    // are masked and compared as a whole.
    EXPECT_EQ(::GetWindowLongA(picture, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
    BITMAP bitmap{};
    // Without an image the control returns null, GetObject fails and the test stops here. The
    // bitmap stays the control's, so it is not deleted.
    ASSERT_TRUE(::GetObjectA(reinterpret_cast<HGDIOBJ>(::SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                             sizeof bitmap, &bitmap));
    EXPECT_EQ(bitmap.bmWidth, 352);
    EXPECT_EQ(bitmap.bmHeight, 160);
    ::DestroyWindow(hDlg);
}

// The DLGINIT records of a dialog: control id and the texts it gets, in order.
std::map<int, std::vector<std::string>> ItemLists(int dialogId, std::vector<WORD>* pMessages) {
    std::map<int, std::vector<std::string>> lists;
    HMODULE module = ::GetModuleHandleA(nullptr);
    // Looks for the DLGINIT resource with the dialog's own id; its type number is 240.
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(dialogId), MAKEINTRESOURCEA(240));
    // A dialog without such a resource gives an empty map, which is what the test expects of
    // dialogs whose pages fill their lists.
    if (!found) return lists;
    const BYTE* p = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    const BYTE* end = p + ::SizeofResource(module, found);
    // A record is the control id, the message, the length and the text with its zero: 2 + 2 + 4
    // bytes and then length bytes. A zero id ends the list.
    while (end - p >= 2) {
        WORD id;
        // Records follow one another without padding, so fields may be unaligned: "Text" has
        // length 5 and makes a record of 13 bytes.
        std::memcpy(&id, p, 2);
        if (id == 0) break;
        WORD message;
        DWORD length;
        // Checked after the end mark, since that mark is two bytes and not a full record head.
        if (end - p < 8) break;
        std::memcpy(&message, p + 2, 2);
        std::memcpy(&length, p + 4, 4);
        p += 8;
        // The order matters: the last byte of the text may be read once the length is known to fit
        // the resource and not to be zero.
        if (static_cast<DWORD>(end - p) < length || length == 0 || p[length - 1] != 0) {
            ADD_FAILURE() << "record of control " << id << " runs past the resource or lacks its zero";
            // Keeps the records read so far; the added failure already marks the test as failed.
            break;
        }
        // A control has one record per list entry, so appending keeps the order in which the
        // entries will appear.
        lists[id].push_back(reinterpret_cast<const char*>(p));
        // Collected over all controls of the dialog, and the caller's vector is not cleared first.
        pMessages->push_back(message);
        p += length;
    }
    return lists;
}

TEST(ConsoleItemLists, TheListsThatComeFromTheTemplateHaveTheirEntriesInOrder) {
    const std::vector<std::string> actions{"Quarantine file", "Discard file", "Pass file on"};
    std::map<int, std::vector<std::string>> advanced;
    // All eleven boxes of the advanced dialog offer the same three actions in the same order.
    for (int id : {IDC_ACTION_CLEANED, IDC_ACTION_INFECTED, IDC_ACTION_NOT_SCANNED, IDC_ACTION_SUSPICIOUS,
                   IDC_ACTION_UNEXPECTED_FAILURE, IDC_ACTION_UNKNOWN, IDC_ACTION_CORRUPTED,
                   IDC_ACTION_PASSWORD_PROTECTED, IDC_ACTION_CANCELLED, IDC_ACTION_SKIPPED,
                   IDC_ACTION_ACCESS_DENIED})
        advanced[id] = actions;
    // Whole maps are compared, so an unexpected control fails like a wrong text. IDC_RESPONSE_KIND
    // and IDC_QUICK_LEVEL are left out and must therefore have no entries in the template.
    const std::vector<std::pair<int, std::map<int, std::vector<std::string>>>> expected{
        {IDD_ADVANCED_RESPONSE, advanced},
        {IDD_CUSTOM_RESPONSES,
         {{IDC_RESPONSE_FORMAT, {"Text", "HTML"}},
          {IDC_RESPONSE_PLACEHOLDER, {"Plugin Name", "Source scanned", "User Name", "Reason", "Virus found"}}}},
        {IDD_QUICK_SCAN,
         {{IDC_QUICK_ACTION, {"Clean the file / folder", "Delete the file / folder", "Ignore the file / folder"}}}},
    };
    for (const auto& [dialogId, lists] : expected) {
        SCOPED_TRACE(dialogId);
        std::vector<WORD> messages;
        EXPECT_EQ(ItemLists(dialogId, &messages), lists);
        // The Win32 message is 0x0143. DLGINIT data keeps the 16-bit number, WM_USER + 3, which
        // has to be translated before it is sent to a control.
        for (WORD message : messages) EXPECT_EQ(message, 0x0403);  // CB_ADDSTRING as resource compilers write it
    }
    // The lists that their pages fill have no template entries.
    for (int dialogId : {IDD_SETTINGS, IDD_EDIT_OVERRIDE}) {
        std::vector<WORD> messages;
        EXPECT_TRUE(ItemLists(dialogId, &messages).empty()) << dialogId;
    }
}

// The records refer to controls by id alone, so a renumbered box would lose its entries without an
// error from the resource compiler.
TEST_F(ConsoleDialogs, ItemListsNameDropDownListsOfTheirDialog) {
    for (int dialogId : {IDD_ADVANCED_RESPONSE, IDD_CUSTOM_RESPONSES, IDD_QUICK_SCAN}) {
        SCOPED_TRACE(dialogId);
        HWND hDlg = Create(dialogId);
        ASSERT_NE(hDlg, nullptr);
        std::vector<WORD> messages;
        // The messages are collected because ItemLists requires the vector; this test looks at the
        // control ids.
        for (const auto& entry : ItemLists(dialogId, &messages)) {
            HWND combo = ::GetDlgItem(hDlg, entry.first);
            // An id missing from the dialog gives a null window and thus an empty class name,
            // which fails here.
            EXPECT_EQ(ClassOf(combo), "ComboBox") << entry.first;
        }
        ::DestroyWindow(hDlg);
    }
}

struct BitmapCase {
    int id;
    LONG width, height;
    WORD bits;
};

TEST(ConsoleBitmaps, LoadAtTheirSizesAndDepths) {
    // The navigator strip is 288 pixels wide, which is 18 icons of 16 pixels.
    for (const BitmapCase& b : {BitmapCase{IDB_NAVIGATOR, 288, 16, 4}, BitmapCase{IDB_INFO_PICTURE, 352, 160, 8}}) {
        SCOPED_TRACE(b.id);
        // LR_CREATEDIBSECTION keeps the depth stored in the resource. Without it the bitmap would
        // take the display's format and the check of the depth would measure the screen. The zero
        // sizes ask for the actual size.
        HANDLE image = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(b.id), IMAGE_BITMAP, 0, 0,
                                    LR_CREATEDIBSECTION);
        ASSERT_NE(image, nullptr);
        BITMAP bitmap{};
        ASSERT_TRUE(::GetObjectA(image, sizeof bitmap, &bitmap));
        EXPECT_EQ(bitmap.bmWidth, b.width);
        EXPECT_EQ(bitmap.bmHeight, b.height);
        EXPECT_EQ(bitmap.bmBitsPixel, b.bits);
        ::DeleteObject(image);
    }
}

// The navigator's list as the dialog makes it: 18 icons, every one drawn, the pages' all different.
TEST(ConsoleBitmaps, NavigatorStripGivesEighteenDistinctMaskedIcons) {
    HBITMAP strip = static_cast<HBITMAP>(
        ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_NAVIGATOR), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(strip, nullptr);
    // The 120 is the room reserved at the start, not a number of images, so the count below comes
    // from the strip alone.
    HIMAGELIST list = ::ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 120, 120);
    ASSERT_NE(list, nullptr);
    // Returns the index of the first image added, 0 in an empty list and -1 on failure. Pure green
    // becomes the transparent part of the mask.
    EXPECT_EQ(::ImageList_AddMasked(list, strip, RGB(0, 255, 0)), 0);
    EXPECT_EQ(::ImageList_GetImageCount(list), 18);

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // With 32 bits a pixel is one DWORD and rows have no padding, so the canvas is 16 x 16 x 4 =
    // 1024 bytes.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -16;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // The pixel memory belongs to the section and goes with it, so it may be used until the canvas
    // is deleted.
    HBITMAP canvas = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Kept to be selected back at the end, because a bitmap should not be deleted while a device
    // context holds it.
    HGDIOBJ old = ::SelectObject(dc, canvas);
    // Maps a picture to the index that showed it first, so that a repeat can name its twin.
    std::map<std::vector<DWORD>, int> seen;
    for (int index = 0; index < 18; ++index) {
        SCOPED_TRACE(index);
        // Drawn over magenta, which no icon uses: what stays magenta is transparent.
        std::vector<DWORD> pixels(256, 0x00FF00FF);
        // Resets the canvas through its memory, so nothing of the previous icon remains. The
        // flushes around the drawing keep GDI's batched work and these direct accesses in order.
        std::memcpy(bits, pixels.data(), 1024);
        ::GdiFlush();
        ::ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
        ::GdiFlush();
        std::memcpy(pixels.data(), bits, 1024);
        int drawn = 0;
        for (DWORD pixel : pixels) {
            // The top byte is masked off because GDI does not keep a defined value there.
            if ((pixel & 0xFFFFFF) != 0xFF00FF) ++drawn;
            EXPECT_NE(pixel & 0xFFFFFF, 0x00FF00u) << "green must be transparent";
        }
        // More than 20 drawn pixels rules out an empty or nearly empty icon, and fewer than 256
        // demands at least one transparent pixel.
        EXPECT_GT(drawn, 20);
        EXPECT_LT(drawn, 256);
        // These ten indices must differ from one another. The remaining icons are checked for
        // being drawn but may repeat a picture.
        for (int used : {1, 2, 5, 6, 7, 8, 10, 14, 15, 16})
            if (index == used) {
                // Inserting a picture that is already there changes nothing and returns the
                // earlier element, whose index goes into the message.
                auto [at, added] = seen.emplace(pixels, index);
                EXPECT_TRUE(added) << "same picture as index " << at->second;
            }
    }
    ::SelectObject(dc, old);
    ::DeleteObject(canvas);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    ::ImageList_Destroy(list);
    ::DeleteObject(strip);
}

}  // namespace
