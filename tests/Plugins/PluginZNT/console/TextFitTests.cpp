// What a person reads fits: every text of a static, button, check box, radio button and
// group box of every dialog template, measured in the control's own font on the created
// control, fits its rectangle, or wraps within it where the style wraps. The texts are the
// templates' own; what a page writes at run time (numbers, dates, the Info page's folders,
// which end clipped by design) is not measured here.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <set>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/res/resource.h"

namespace {
BOOL CALLBACK CollectTemplate(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<UINT>*>(param)->push_back(LOWORD(name));
    return TRUE;
}

std::vector<UINT> DialogTemplates() {
    std::vector<UINT> ids;
    ::EnumResourceNamesA(::GetModuleHandleA(nullptr), RT_DIALOG, &CollectTemplate, reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::string ClassOf(HWND hWnd) {
    char name[32] = "";
    ::GetClassNameA(hWnd, name, sizeof name);
    return name;
}

// The text as drawn: "&&" is one ampersand, a single '&' marks the next letter.
std::string WithoutPrefixes(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

struct Room {
    bool measured = false;  // false: a control that shows no text of its own
    bool wraps = false;
    int width = 0;   // for the text, in pixels
    int height = 0;
};

// Where the control draws its text, by its class and style.
Room RoomFor(HWND hControl, HDC hdc) {
    RECT rc{};
    ::GetClientRect(hControl, &rc);
    const LONG style = ::GetWindowLongA(hControl, GWL_STYLE);
    Room room{true, false, rc.right, rc.bottom};
    if (ClassOf(hControl) == "Static") {
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT: room.wraps = true; break;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: break;
        default: room.measured = false;  // pictures, frames and rectangles
        }
        return room;
    }
    if (ClassOf(hControl) != "Button") return Room{};
    room.wraps = (style & BS_MULTILINE) != 0;
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: room.width -= 2 * ::GetSystemMetrics(SM_CXEDGE); break;
    case BS_GROUPBOX: {
        // The caption stands in the frame's top line, indented by a character on each side.
        TEXTMETRICA tm{};
        ::GetTextMetricsA(hdc, &tm);
        room.width -= 2 * tm.tmAveCharWidth;
        break;
    }
    default: {
        // Check box and radio button: the box, then half a digit's width of space.
        INT digit = 0;
        ::GetCharWidth32A(hdc, '0', '0', &digit);
        room.width -= ::GetSystemMetrics(SM_CXMENUCHECK) + digit / 2;
    }
    }
    return room;
}

struct Misfit {
    UINT dialog;
    int control;
    std::string text;
    SIZE needed;
    Room room;
};

void PrintTo(const Misfit& m, std::ostream* os) {
    *os << "dialog " << m.dialog << ", control " << m.control << " \"" << m.text << "\": needs " << m.needed.cx
        << " x " << m.needed.cy << ", has " << m.room.width << " x " << m.room.height
        << (m.room.wraps ? " (wrapping)" : "");
}

// The text's extent on one line, or wrapped at the room's width.
SIZE Needed(HDC hdc, const std::string& text, const Room& room) {
    SIZE line{};
    const std::string shown = WithoutPrefixes(text);
    ::GetTextExtentPoint32A(hdc, shown.c_str(), static_cast<int>(shown.size()), &line);
    if (!room.wraps || line.cx <= room.width) return line;
    RECT rc{0, 0, room.width, 0};
    ::DrawTextA(hdc, text.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    return SIZE{rc.right, rc.bottom};
}

std::vector<Misfit> MisfitsOf(UINT dialogId, HWND hDialog) {
    std::vector<Misfit> misfits;
    for (HWND h = ::GetWindow(hDialog, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        char text[512] = "";
        ::GetWindowTextA(h, text, sizeof text);
        if (!*text) continue;
        HDC hdc = ::GetDC(h);
        HGDIOBJ hOld = ::SelectObject(hdc, reinterpret_cast<HFONT>(::SendMessageA(h, WM_GETFONT, 0, 0)));
        Room room = RoomFor(h, hdc);
        SIZE needed = room.measured ? Needed(hdc, text, room) : SIZE{};
        ::SelectObject(hdc, hOld);
        ::ReleaseDC(h, hdc);
        if (room.measured && (needed.cx > room.width || needed.cy > room.height))
            misfits.push_back({dialogId, ::GetDlgCtrlID(h), text, needed, room});
    }
    return misfits;
}
}  // namespace

TEST(DialogTexts, EveryTextFitsItsControlInTheDialogFont) {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&init);
    const std::vector<UINT> templates = DialogTemplates();
    const std::set<UINT> shown(templates.begin(), templates.end());
    for (UINT id : {IDD_CONFIG, IDD_INFO, IDD_VIRUS_LIST, IDD_LOGGING, IDD_SETTINGS, IDD_ADVANCED_RESPONSE,
                    IDD_SCANNING_RULES, IDD_EDIT_OVERRIDE, IDD_CUSTOM_RESPONSES, IDD_UPDATES, IDD_USER_SETUP,
                    IDD_QUICK_SCAN, IDD_PROGRESS})
        EXPECT_EQ(1u, shown.count(id)) << "template " << id << " is measured";

    // Pages are child templates: a hidden window of their own holds them.
    HWND hHolder = ::CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hHolder);
    std::vector<Misfit> misfits;
    for (UINT id : templates) {
        HWND hDialog = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), hHolder, &PlainDialog, 0);
        ASSERT_NE(nullptr, hDialog) << "template " << id;
        for (const Misfit& m : MisfitsOf(id, hDialog)) misfits.push_back(m);
        ::DestroyWindow(hDialog);
    }
    ::DestroyWindow(hHolder);
    EXPECT_TRUE(misfits.empty()) << testing::PrintToString(misfits);
}
