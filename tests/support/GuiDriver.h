// Driving dialogs, message boxes and menus in tests as a user would: the modal call on the
// test's thread, a script on a second one that works the window by control ids, with real
// keys and mouse input where a handler reads them, and one time limit for every modal call.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "WaitUntil.h"
#include "framework/Dialog.h"
#include "framework/ListCtrl.h"

namespace gui {

// A driven modal call that has not returned this long after it started fails its test: the
// driver then cancels the windows of the call's thread (Cancel for a dialog or message box,
// Escape for a menu, the close box for any other window) until the call returns.
constexpr DWORD kModalLimitMs = 30000;

// True when Wine has an X display to show windows on.
bool HasDisplay();

// What the driver does with the window once the script has run.
enum class Leftover {
    Close,  // posts WM_CLOSE to it, as the close box would, until the call returns
    Keep,   // leaves it to the script, which ends it itself
};

// Runs call() on this thread and, on a second one, script(window) once find() gives a
// visible window (at most 2 s later once it is the active window, since keys go there). No
// script runs when the call returns without showing one.
INT_PTR Drive(const std::function<INT_PTR()>& call, const std::function<HWND()>& find,
              const std::function<void(HWND)>& script, Leftover leftover);
// dialog.DoModal(); the script gets the dialog's window; a dialog still open is closed.
INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& script);
// A call that runs a modal dialog of its own, found by its caption; closed as above.
INT_PTR RunModalCall(const std::function<INT_PTR()>& call, const char* pszCaption,
                     const std::function<void(HWND)>& script);
// A call that shows a window of the system's (a message box, a common dialog, a tracked
// menu): the first visible top-level window of this process of the class, which the script
// ends itself.
INT_PTR RunSystemModal(const std::function<INT_PTR()>& call, const char* pszClass,
                       const std::function<void(HWND)>& script);
// A call that should come back by itself, whatever it opens.
void RunWithinLimit(const std::function<void()>& call);

using ::WaitUntil;
// A top-level window of the class and caption; null after the time.
HWND WaitForWindow(const char* pszClass, const char* pszCaption, DWORD limitMs = 5000);
// The message box of that caption, its text, and a click on its OK button (posted).
HWND WaitForMessageBox(const char* pszCaption, DWORD limitMs = 5000);
// A message box or dialog of that caption other than hWnd, which may bear the same one.
HWND WaitForOtherBox(HWND hWnd, const char* pszCaption, DWORD limitMs = 5000);
CString MessageBoxText(HWND hBox);
void CloseMessageBox(HWND hBox);
// A visible message box or common dialog owned by hOwner's top-level window; null after
// the time.
HWND WaitForOwned(HWND hOwner, const char* pszClass, DWORD limitMs = 5000);
// A message box or dialog of the thread that owns hWnd, other than hWnd, whose message
// text is pszText, once it is the thread's active window; null after the time.
HWND WaitForBoxWithText(HWND hWnd, const char* pszText, DWORD limitMs = 5000);
// The dialog of that caption once it is the active window of its thread, as a user
// sees it before clicking into it; null after the time.
HWND WaitForActiveWindow(const char* pszCaption, DWORD limitMs = 5000);
// The visible top-level windows of hWnd's thread, or those with that caption.
int CountWindows(HWND hWnd, const char* pszCaption = nullptr);
// The modal window runs for the dialog: owned by it, which is disabled meanwhile, so that a
// person's click on the control (which would open another window) opens nothing. The
// modal window is moved aside for the click.
void ExpectModalToDialog(HWND hDialog, HWND hModal, HWND hClicked, int nClickedId);

// Types the path into the name field of an open or save dialog and confirms it.
void ChooseFile(HWND hFileDialog, const char* pszPath);

// Runs call() on this thread; a message box of that caption that opens meanwhile is
// read into *pText (left as it is when none opens) and closed.
bool CallAnsweringMessageBox(const char* pszCaption, const std::function<bool()>& call, CString* pText);

// A window's own text (a dialog's caption), and the controls of a dialog or page, by id.
std::string WindowText(HWND hWnd);
std::string Text(HWND hWnd, int nId);
void SetText(HWND hWnd, int nId, const std::string& text);
bool IsChecked(HWND hWnd, int nId);
bool IsEnabled(HWND hWnd, int nId);
// A click posted to the button: what it opens runs its own loop.
void Click(HWND hWnd, int nId);
// A click, and a wait until the button's check state is the one asked for.
bool ClickUntilChecked(HWND hWnd, int nId, bool bChecked);
// A person's click: the mouse pointer to the control's centre, the left button down and up
// (real input, which a disabled window refuses).
void MouseClick(HWND hWnd, int nId);
// Selects the entry as a user would: CB_SETCURSEL and the parent's notification, the
// selection change or, for a handler that takes the end of a choice, CBN_SELENDOK.
void SelectEntry(HWND hWnd, int nId, int nIndex, WORD wNotification = CBN_SELCHANGE);
// Selects the entry as a person's choice does (CBN_SELENDOK).
void Pick(HWND hWnd, int nId, int nEntry);
int Selection(HWND hWnd, int nId);
std::vector<std::string> Entries(HWND hWnd, int nId);

// List views: the texts of one column, row by row; the check box of each row, as 0 or 1;
// a row's image; "header width" of each column, in the order on screen.
std::vector<std::string> ColumnTexts(const CListCtrl& list, int nSubItem);
std::vector<int> Checks(const CListCtrl& list);
void SetChecks(const CListCtrl& list, const std::vector<int>& checks);
int ItemImage(const CListCtrl& list, int nItem);
std::vector<std::string> Columns(const CListCtrl& list);
// A click, or a double click, on the row's first column (posted mouse messages).
void ClickRow(const CListCtrl& list, int nItem);
void DoubleClickRow(const CListCtrl& list, int nItem);

// The visible pop-up menu that hWnd's thread tracks; null after the time.
HWND WaitForMenu(HWND hWnd, DWORD limitMs = 5000);
// "id text" of each item.
std::vector<std::string> MenuItemTexts(HWND hMenuWindow);
// Walks the tracked menu down nItems items and chooses it; 0 dismisses it with Escape.
void ChooseMenuItem(HWND hMenu, int nItems);

// The window with the keyboard focus, and the active window, in the thread that owns hWnd.
HWND FocusOf(HWND hWnd);
HWND ActiveWindowOf(HWND hWnd);
// Sends WM_NEXTDLGCTL to the control's dialog: the focus moves on the dialog's thread.
void FocusControl(HWND hControl);

// Real key strokes: each key of `hold` goes down, then `tap` goes down and up; the held
// keys are released once `until` holds (or after its time), since the handler reads them.
bool PressKeys(std::initializer_list<WORD> hold, WORD tap, const std::function<bool()>& until, DWORD limitMs = 5000);
void KeyDown(WORD vk);
void KeyUp(WORD vk);

// Runs the function on its own thread (e.g. to close a message box that this thread's
// call opens); joined by the destructor.
class CBackground {
public:
    explicit CBackground(std::function<void()> work);
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

private:
    static DWORD WINAPI Run(void* pSelf);
    std::function<void()> m_work;
    HANDLE m_hThread;
};

}  // namespace gui
