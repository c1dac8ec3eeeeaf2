/*
 * Runs a modal call on the test's thread while one helper thread finds and scripts its window and
 * a second one watches the time. The three share one DrivenCall record and an event that is set
 * when the call returns, and both helpers are joined before either goes away. The other functions
 * serve such scripts: they poll for windows, read and set controls by messages, or inject real
 * mouse and key input. Button and row clicks are posted, so they return without waiting for the
 * handler, and a script has to poll for the effect.
 */
#include "GuiDriver.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace gui {
namespace {
const char kDialogClass[] = "#32770";
const char kMenuClass[] = "#32768";
// How long the driver goes on cancelling the windows of a call past its limit.
constexpr DWORD kCancelMs = 10000;

// Compares without regard to case, as Windows does with class names. A name over 31 characters is
// cut by the buffer and so cannot match its full form.
bool HasClass(HWND hWnd, const char* pszClass) {
    char className[32] = "";
    ::GetClassNameA(hWnd, className, sizeof className);
    return ::lstrcmpiA(className, pszClass) == 0;
}

struct WindowSearch {
    // Points at the caller's function object; the enumeration finishes before that caller returns,
    // so the pointer stays valid.
    const std::function<bool(HWND)>* pFits;
    HWND hFound;
};

BOOL CALLBACK VisitWindow(HWND hWnd, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    // TRUE goes on to the next window and FALSE ends the enumeration, so the first visible window
    // that fits is the one kept.
    if (!::IsWindowVisible(hWnd) || !(*search->pFits)(hWnd)) return TRUE;
    search->hFound = hWnd;
    return FALSE;
}

// A visible top-level window of the thread that owns hWnd, for which fits holds; or null.
HWND ThreadWindow(HWND hWnd, const std::function<bool(HWND)>& fits) {
    WindowSearch search{&fits, nullptr};
    ::EnumThreadWindows(::GetWindowThreadProcessId(hWnd, nullptr), &VisitWindow, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// A visible top-level window of this process for which fits holds; or null.
HWND ProcessWindow(const std::function<bool(HWND)>& fits) {
    WindowSearch search{&fits, nullptr};
    ::EnumWindows(&VisitWindow, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

HWND WaitForThreadWindow(HWND hWnd, const std::function<bool(HWND)>& fits, DWORD limitMs) {
    HWND hFound = nullptr;
    // The result is assigned inside the condition, so the window that ended the wait is the one
    // returned, and a timeout leaves null from the last poll.
    WaitUntil([&] { return (hFound = ThreadWindow(hWnd, fits)) != nullptr; }, limitMs);
    return hFound;
}

// What find() returns once it is the active window of its thread; after the time, what
// find() returned last.
HWND WaitUntilActive(const std::function<HWND()>& find, DWORD limitMs) {
    HWND hWnd = nullptr;
    WaitUntil([&] {
        hWnd = find();
        // The window is looked up again on each poll, so one that is replaced while waiting does
        // not leave a stale handle behind.
        return hWnd && ActiveWindowOf(hWnd) == hWnd;
    }, limitMs);
    return hWnd;
}

struct DrivenCall {
    // References to Drive's own parameters: they hold because Drive joins both helper threads
    // before it returns.
    const std::function<HWND()>& find;
    const std::function<void(HWND)>& script;
    Leftover leftover;
    // Taken on the thread that makes the modal call; the watchdog uses it to find that thread's
    // windows.
    DWORD dwCallThread;
    HANDLE hDone;  // set when the call has returned
    // Set by the watchdog and read by Drive once the watchdog has been joined.
    volatile LONG bOverdue;
};

void RunScript(const DrivenCall& run) {
    HWND hWnd = nullptr;
    // The 10 ms wait on hDone is both the pause between polls and the way out when the call
    // returns without showing a window.
    while (!(hWnd = run.find()) || !::IsWindowVisible(hWnd))
        if (::WaitForSingleObject(run.hDone, 10) == WAIT_OBJECT_0) return;
    // Keys go to the active window: a script that types before the dialog is activated
    // would type into nothing. A dialog that never becomes active is driven all the same;
    // a tracked menu never is.
    if (!HasClass(hWnd, kMenuClass)) WaitUntil([&] { return ::GetForegroundWindow() == hWnd; }, 2000);
    run.script(hWnd);
    if (run.leftover == Leftover::Keep) return;
    // The first 500 ms let a script that ended the dialog itself finish without a WM_CLOSE. After
    // that the window is looked up and asked again every 500 ms, since one request may be refused
    // or come too early.
    while (::WaitForSingleObject(run.hDone, 500) == WAIT_TIMEOUT)
        if (HWND h = run.find()) ::PostMessageA(h, WM_CLOSE, 0, 0);
}

// Only posted: a send would wait on the very thread that does not answer.
BOOL CALLBACK CancelWindow(HWND hWnd, LPARAM) {
    if (!::IsWindowVisible(hWnd) || !::IsWindowEnabled(hWnd)) return TRUE;  // an owner waits for its modal window
    if (HasClass(hWnd, kMenuClass))
        ::PostMessageA(hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    else if (HasClass(hWnd, kDialogClass))
        ::PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    else
        ::PostMessageA(hWnd, WM_CLOSE, 0, 0);
    return TRUE;
}

// Past the limit: the test fails, and the call's windows are cancelled, the innermost
// modal one first, so that the call returns and the test's own clean-up runs.
void Watch(DrivenCall& run) {
    // The event is normally signalled well before the limit, and the watchdog then ends without
    // touching any window.
    if (::WaitForSingleObject(run.hDone, kModalLimitMs) != WAIT_TIMEOUT) return;
    ::InterlockedExchange(&run.bOverdue, 1);
    std::fprintf(stderr, "GUI test: the modal call did not return within %lu ms; cancelling its windows\n",
                 kModalLimitMs);
    // At most 10000 / 200 = 50 rounds. With an inner box over an outer one, the first round skips
    // the disabled outer box and cancels the inner; once that has closed, the outer is enabled
    // again and a later round cancels it.
    for (DWORD waited = 0; waited < kCancelMs; waited += 200) {
        ::EnumThreadWindows(run.dwCallThread, &CancelWindow, 0);
        if (::WaitForSingleObject(run.hDone, 200) == WAIT_OBJECT_0) return;
    }
    // A thread that no longer reads its messages cannot be got back from here; ending the
    // process would cut the clean-up short, so the test runner's own time limit ends it.
    std::fprintf(stderr, "GUI test: the modal call's thread reads no messages; left to the runner's time limit\n");
    // The process may be ended from outside after this, so the message is pushed out now.
    std::fflush(stderr);
}
}  // namespace

bool HasDisplay() {
    char display[256];
    DWORD length = ::GetEnvironmentVariableA("DISPLAY", display, sizeof display);
    // The call returns 0 for an unset or empty variable and the needed size, which is not below
    // 256, for a value that does not fit; both count as no display.
    return length > 0 && length < sizeof display;
}

INT_PTR Drive(const std::function<INT_PTR()>& call, const std::function<HWND()>& find,
              const std::function<void(HWND)>& script, Leftover leftover) {
    // A manual-reset event, because both helper threads wait on it: an auto-reset one would let
    // only one of them go. The thread id must be taken here, on the calling thread.
    DrivenCall run{find, script, leftover, ::GetCurrentThreadId(), ::CreateEventA(nullptr, TRUE, FALSE, nullptr), 0};
    INT_PTR result;
    {
        // The block's end joins both helpers, which is why the event is set inside it and its
        // handle closed only after it. Setting it later would leave the joins waiting for the
        // watchdog's limit.
        CBackground driver([&] { RunScript(run); });
        CBackground watchdog([&] { Watch(run); });
        result = call();
        ::SetEvent(run.hDone);
    }
    ::CloseHandle(run.hDone);
    // Reported here and not in the watchdog, so that the failure is raised on the test's own
    // thread, where EXPECT_NONFATAL_FAILURE can catch it.
    if (run.bOverdue) ADD_FAILURE() << "the modal call did not return within " << kModalLimitMs << " ms";
    return result;
}

INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& script) {
    // The member is read anew on each poll: it is null until DoModal has created the window.
    return Drive([&] { return dialog.DoModal(); }, [&] { return dialog.m_hWnd; }, script, Leftover::Close);
}

INT_PTR RunModalCall(const std::function<INT_PTR()>& call, const char* pszCaption,
                     const std::function<void(HWND)>& script) {
    std::string caption(pszCaption);
    return Drive(call, [&] { return ::FindWindowA(kDialogClass, caption.c_str()); }, script, Leftover::Close);
}

INT_PTR RunSystemModal(const std::function<INT_PTR()>& call, const char* pszClass,
                       const std::function<void(HWND)>& script) {
    const DWORD dwProcess = ::GetCurrentProcessId();
    // Other processes have windows of the same system classes, such as #32770, so the owning
    // process is checked along with the class.
    auto fits = [&](HWND h) {
        DWORD dwOwner = 0;
        ::GetWindowThreadProcessId(h, &dwOwner);
        return dwOwner == dwProcess && HasClass(h, pszClass);
    };
    return Drive(call, [&] { return ProcessWindow(fits); }, script, Leftover::Keep);
}

void RunWithinLimit(const std::function<void()>& call) {
    // The finder returns null every time, so the script thread just polls until the call is back;
    // only the watchdog can act on the windows.
    Drive([&] {
        call();
        return INT_PTR(0);
    }, [] { return HWND(nullptr); }, [](HWND) {}, Leftover::Keep);
}

HWND WaitForWindow(const char* pszClass, const char* pszCaption, DWORD limitMs) {
    HWND hWnd = nullptr;
    WaitUntil([&] { return (hWnd = ::FindWindowA(pszClass, pszCaption)) != nullptr; }, limitMs);
    return hWnd;
}

HWND WaitForMessageBox(const char* pszCaption, DWORD limitMs) {
    return WaitForWindow(kDialogClass, pszCaption, limitMs);
}

HWND WaitForOtherBox(HWND hWnd, const char* pszCaption, DWORD limitMs) {
    HWND hBox = nullptr;
    WaitUntil([&] {
        // Passing the last match back in continues the search after it, which steps past hWnd when
        // it bears the same caption. With several others, the last one found is returned.
        for (HWND h = nullptr; (h = ::FindWindowExA(nullptr, h, kDialogClass, pszCaption)) != nullptr;)
            if (h != hWnd) hBox = h;
        return hBox != nullptr;
    }, limitMs);
    return hBox;
}

CString MessageBoxText(HWND hBox) {
    // 0xFFFF is the id a message box gives its text control. A dialog without that control yields
    // an empty string, and longer texts are cut at 511 characters.
    char text[512] = "";
    ::GetDlgItemTextA(hBox, 0xFFFF, text, sizeof text);
    return CString(text);
}

void CloseMessageBox(HWND hBox) { ::PostMessageA(::GetDlgItem(hBox, IDOK), BM_CLICK, 0, 0); }

HWND WaitForOwned(HWND hOwner, const char* pszClass, DWORD limitMs) {
    // Ownership exists between top-level windows, so a page or control passed as hOwner is first
    // traced up to its root.
    HWND hRoot = ::GetAncestor(hOwner, GA_ROOT);
    return WaitForThreadWindow(hOwner, [&](HWND h) {
        return HasClass(h, pszClass) && ::GetWindow(h, GW_OWNER) == hRoot;
    }, limitMs);
}

HWND WaitForBoxWithText(HWND hWnd, const char* pszText, DWORD limitMs) {
    // The class is tested before the text, so only dialogs are asked for their message text.
    auto fits = [&](HWND h) { return h != hWnd && HasClass(h, kDialogClass) && MessageBoxText(h) == pszText; };
    return WaitUntilActive([&] { return ThreadWindow(hWnd, fits); }, limitMs);
}

HWND WaitForActiveWindow(const char* pszCaption, DWORD limitMs) {
    return WaitUntilActive([&] { return ::FindWindowA(kDialogClass, pszCaption); }, limitMs);
}

namespace {
BOOL CALLBACK CountCaption(HWND hWnd, LPARAM lParam) {
    // The pair carries the caption in and the count out; a null caption counts every visible
    // window.
    auto* pCount = reinterpret_cast<std::pair<const char*, int>*>(lParam);
    if (::IsWindowVisible(hWnd) && (!pCount->first || WindowText(hWnd) == pCount->first)) ++pCount->second;
    return TRUE;
}
}  // namespace

int CountWindows(HWND hWnd, const char* pszCaption) {
    std::pair<const char*, int> count{pszCaption, 0};
    ::EnumThreadWindows(::GetWindowThreadProcessId(hWnd, nullptr), &CountCaption, reinterpret_cast<LPARAM>(&count));
    return count.second;
}

void ExpectModalToDialog(HWND hDialog, HWND hModal, HWND hClicked, int nClickedId) {
    EXPECT_EQ(hDialog, ::GetWindow(hModal, GW_OWNER));
    EXPECT_FALSE(::IsWindowEnabled(hDialog));
    // The modal window's left edge goes to the dialog's right edge, so that it does not cover the
    // control about to be clicked. Size, order and activation stay as they are.
    RECT rc{};
    ::GetWindowRect(hDialog, &rc);
    ::SetWindowPos(hModal, nullptr, rc.right, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Counted just before the click: with the dialog and its modal window showing, for example,
    // this is 2, and a third window would end the wait below with true. The passing case takes the
    // full 500 ms.
    int before = CountWindows(hDialog);
    MouseClick(hClicked, nClickedId);
    EXPECT_FALSE(WaitUntil([&] { return CountWindows(hDialog) > before; }, 500)) << "a second window opened";
}

void ChooseFile(HWND hFileDialog, const char* pszPath) {
    // The name field may be an edit nested in a combo box inside the cmb13 control, or an edit
    // directly inside cmb13; the second search covers both. The text is set before the OK command
    // is posted, so the dialog reads the new path.
    HWND hCombo = ::FindWindowExA(::GetDlgItem(hFileDialog, cmb13), nullptr, "ComboBox", nullptr);
    HWND hName = ::FindWindowExA(hCombo ? hCombo : ::GetDlgItem(hFileDialog, cmb13), nullptr, "Edit", nullptr);
    ::SetWindowTextA(hName, pszPath);
    ::PostMessageA(hFileDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hFileDialog, IDOK)));
}

bool CallAnsweringMessageBox(const char* pszCaption, const std::function<bool()>& call, CString* pText) {
    volatile LONG done = 0;
    bool result = false;
    {
        CBackground answer([&] {
            HWND hBox = nullptr;
            // The done flag ends the wait when the call returns without a box; otherwise the join
            // below would hold the test for up to 10 seconds.
            WaitUntil([&] { return (hBox = ::FindWindowA(kDialogClass, pszCaption)) != nullptr || done; }, 10000);
            if (!hBox) return;
            *pText = MessageBoxText(hBox);
            CloseMessageBox(hBox);
        });
        // The join at the end of this block also guarantees that *pText is completely written
        // before the caller looks at it.
        result = call();
        ::InterlockedExchange(&done, 1);
    }
    return result;
}

std::string WindowText(HWND hWnd) {
    char text[1024] = "";
    ::GetWindowTextA(hWnd, text, sizeof text);
    return text;
}

std::string Text(HWND hWnd, int nId) {
    char text[512] = "";
    ::GetDlgItemTextA(hWnd, nId, text, sizeof text);
    return text;
}

// Sent, not posted, so the text is in place when this returns.
void SetText(HWND hWnd, int nId, const std::string& text) {
    ::SendMessageA(::GetDlgItem(hWnd, nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The third state of a three-state box counts as not checked.
bool IsChecked(HWND hWnd, int nId) { return ::IsDlgButtonChecked(hWnd, nId) == BST_CHECKED; }

bool IsEnabled(HWND hWnd, int nId) { return ::IsWindowEnabled(::GetDlgItem(hWnd, nId)) != FALSE; }

void Click(HWND hWnd, int nId) { ::PostMessageA(::GetDlgItem(hWnd, nId), BM_CLICK, 0, 0); }

bool ClickUntilChecked(HWND hWnd, int nId, bool bChecked) {
    Click(hWnd, nId);
    // The click is only posted, so the state is polled and not read once.
    return WaitUntil([&] { return IsChecked(hWnd, nId) == bChecked; });
}

void MouseClick(HWND hWnd, int nId) {
    // Screen coordinates, as SetCursorPos takes them: a control from 100 to 180 across is clicked
    // at x = 140.
    RECT rc{};
    ::GetWindowRect(::GetDlgItem(hWnd, nId), &rc);
    ::SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    // Both events go in one SendInput call, so no other input can fall between press and release.
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, inputs, sizeof inputs[0]);
}

void SelectEntry(HWND hWnd, int nId, int nIndex, WORD wNotification) {
    // CB_SETCURSEL does not make the combo box notify its parent, so the notification is sent by
    // hand; the parent's handler has run when this returns.
    HWND hCombo = ::GetDlgItem(hWnd, nId);
    ::SendMessageA(hCombo, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
    ::SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(nId, wNotification), reinterpret_cast<LPARAM>(hCombo));
}

void Pick(HWND hWnd, int nId, int nEntry) { SelectEntry(hWnd, nId, nEntry, CBN_SELENDOK); }

// CB_ERR, which is -1, when no entry is selected.
int Selection(HWND hWnd, int nId) { return static_cast<int>(::SendDlgItemMessageA(hWnd, nId, CB_GETCURSEL, 0, 0)); }

std::vector<std::string> Entries(HWND hWnd, int nId) {
    std::vector<std::string> entries;
    int count = static_cast<int>(::SendDlgItemMessageA(hWnd, nId, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = "";
        ::SendDlgItemMessageA(hWnd, nId, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

std::vector<std::string> ColumnTexts(const CListCtrl& list, int nSubItem) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i) texts.emplace_back(list.GetItemText(i, nSubItem).GetString());
    return texts;
}

std::vector<int> Checks(const CListCtrl& list) {
    std::vector<int> checks;
    for (int i = 0; i < list.GetItemCount(); ++i) checks.push_back(list.GetCheck(i) ? 1 : 0);
    return checks;
}

void SetChecks(const CListCtrl& list, const std::vector<int>& checks) {
    // Rows beyond the end of the vector keep their state: {1, 0} sets rows 0 and 1 only.
    for (size_t i = 0; i < checks.size(); ++i) list.SetCheck(static_cast<int>(i), checks[i]);
}

int ItemImage(const CListCtrl& list, int nItem) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = nItem;
    // A failed query, as for a row that does not exist, gives -1.
    return list.SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.iImage : -1;
}

std::vector<std::string> Columns(const CListCtrl& list) {
    HWND hHeader = reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    int count = static_cast<int>(::SendMessageA(hHeader, HDM_GETITEMCOUNT, 0, 0));
    // The order array must have exactly one slot per column. A negative count becomes 0 before the
    // cast, which would otherwise make it a huge size.
    std::vector<int> order(static_cast<size_t>(count > 0 ? count : 0));
    list.SendMessage(LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    std::vector<std::string> columns;
    // Each value is a column index, listed from left to right: {2, 0, 1} reports column 2 first. A
    // heading "Name" of width 80 becomes "Name 80".
    for (int index : order) {
        char heading[64] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = heading;
        column.cchTextMax = sizeof heading;
        list.SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
        columns.push_back(std::string(heading) + " " + std::to_string(column.cx));
    }
    return columns;
}

namespace {
LPARAM RowPoint(const CListCtrl& list, int nItem) {
    RECT rc{};
    // On input, left names the part of the row wanted; the message then overwrites it with the
    // label's rectangle. A label starting at x = 20 and reaching from y = 40 to 56 gives the point
    // (24, 48), in client coordinates as mouse messages carry them.
    rc.left = LVIR_LABEL;
    list.SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&rc));
    return MAKELPARAM(rc.left + 4, (rc.top + rc.bottom) / 2);
}
}  // namespace

void ClickRow(const CListCtrl& list, int nItem) {
    LPARAM point = RowPoint(list, nItem);
    // Posted together, so the release is already queued when the list view handles the press,
    // during which it may run a loop waiting for mouse input.
    list.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    list.PostMessage(WM_LBUTTONUP, 0, point);
}

void DoubleClickRow(const CListCtrl& list, int nItem) {
    // Windows delivers a double click as press, release, double click, release, so a whole single
    // click goes first.
    ClickRow(list, nItem);
    LPARAM point = RowPoint(list, nItem);
    list.PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    list.PostMessage(WM_LBUTTONUP, 0, point);
}

HWND WaitForMenu(HWND hWnd, DWORD limitMs) {
    return WaitForThreadWindow(hWnd, [](HWND h) { return HasClass(h, kMenuClass); }, limitMs);
}

std::vector<std::string> MenuItemTexts(HWND hMenuWindow) {
    // The menu window itself hands out its HMENU; the item functions below work on that, not on
    // the window.
    HMENU hMenu = reinterpret_cast<HMENU>(::SendMessageA(hMenuWindow, MN_GETHMENU, 0, 0));
    std::vector<std::string> texts;
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        char text[64] = "";
        ::GetMenuStringA(hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // An item with id 101 and text "Open" gives "101 Open". An item that opens a submenu has
        // no id and shows as 4294967295, which is -1 unsigned.
        texts.push_back(std::to_string(::GetMenuItemID(hMenu, i)) + " " + text);
    }
    return texts;
}

void ChooseMenuItem(HWND hMenu, int nItems) {
    // Starts from a menu with nothing highlighted, where the first Down goes to the first item: 2
    // posts Down, Down, Return and chooses the second.
    for (int i = 0; i < nItems; ++i) ::PostMessageA(hMenu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(hMenu, WM_KEYDOWN, nItems ? VK_RETURN : VK_ESCAPE, 0);
}

namespace {
// All null when the thread has no GUI state to tell.
GUITHREADINFO ThreadInfoOf(HWND hWnd) {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is filled in first.
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info)) info = GUITHREADINFO{};
    return info;
}

// These keys share their virtual codes with the numeric keypad; the extended flag marks them as
// the separate keys.
bool KeyIsExtended(WORD vk) {
    return vk == VK_PRIOR || vk == VK_NEXT || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
}

void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (KeyIsExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    ::SendInput(1, &input, sizeof input);
}
}  // namespace

HWND FocusOf(HWND hWnd) { return ThreadInfoOf(hWnd).hwndFocus; }

HWND ActiveWindowOf(HWND hWnd) { return ThreadInfoOf(hWnd).hwndActive; }

// SetFocus cannot reach a window of another thread's queue, so the dialog is asked to move the
// focus itself. TRUE says that wParam is a control's handle; being sent, the move is done on
// return.
void FocusControl(HWND hControl) {
    ::SendMessageA(::GetParent(hControl), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hControl), TRUE);
}

void KeyDown(WORD vk) { SendKey(vk, false); }
void KeyUp(WORD vk) { SendKey(vk, true); }

bool PressKeys(std::initializer_list<WORD> hold, WORD tap, const std::function<bool()>& until, DWORD limitMs) {
    for (WORD vk : hold) KeyDown(vk);
    KeyDown(tap);
    KeyUp(tap);
    bool reached = WaitUntil(until, limitMs);
    // Released in reverse order, and after a timeout too, so no key stays down for later tests.
    // Holding Ctrl and Shift with Tab gives Ctrl, Shift and Tab down, Tab up, the wait, then Shift
    // and Ctrl up.
    for (auto it = hold.end(); it != hold.begin();) KeyUp(*--it);
    return reached;
}

// The thread may start before this constructor returns; m_work is declared ahead of m_hThread and
// is therefore ready by then.
CBackground::CBackground(std::function<void()> work)
    : m_work(std::move(work)), m_hThread(::CreateThread(nullptr, 0, &Run, this, 0, nullptr)) {}

CBackground::~CBackground() {
    // No thread was created, so the work never ran and there is nothing to join.
    if (!m_hThread) return;
    // Messages sent to this thread meanwhile are answered: the work may wait on one.
    while (::MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        // Peeking delivers the waiting sent messages; PM_NOREMOVE leaves posted ones in the queue
        // for the test. The loop ends when the thread's handle, not a message, ends the wait.
        MSG msg;
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    ::CloseHandle(m_hThread);
}

// The object outlives this call because its destructor waits for the thread.
DWORD WINAPI CBackground::Run(void* pSelf) {
    static_cast<CBackground*>(pSelf)->m_work();
    return 0;
}

}  // namespace gui
