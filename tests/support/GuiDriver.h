// Driving dialogs in tests as a user would: from a second thread, with real keys where
// a handler reads the key state, and with a time limit that ends a hung test.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>

#include "WaitUntil.h"
#include "framework/Dialog.h"

namespace gui {

// Runs dialog.DoModal() on this thread and script(dialog window) on a second one. The
// script's end closes a dialog still open (WM_CLOSE). When DoModal has not returned
// after limitMs, the process ends with exit code 3: a hung dialog fails its test run.
INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& script, DWORD limitMs = 30000);
// The same for a call that runs a modal dialog of its own (one the test cannot reach as an
// object): the script starts once a dialog window of that caption is visible; the call's
// result is returned.
INT_PTR RunModalCall(const std::function<INT_PTR()>& call, const char* pszCaption,
                     const std::function<void(HWND)>& script, DWORD limitMs = 30000);

using ::WaitUntil;
// A top-level window of the class and caption; null after the time.
HWND WaitForWindow(const char* pszClass, const char* pszCaption, DWORD limitMs = 5000);
// The message box of that caption, its text, and a click on its OK button (posted).
HWND WaitForMessageBox(const char* pszCaption, DWORD limitMs = 5000);
CString MessageBoxText(HWND hBox);
void CloseMessageBox(HWND hBox);

// Types the path into the name field of an open or save dialog and confirms it.
void ChooseFile(HWND hFileDialog, const char* pszPath);

// Runs call() on this thread; a message box of that caption that opens meanwhile is
// read into *pText (left as it is when none opens) and closed.
bool CallAnsweringMessageBox(const char* pszCaption, const std::function<bool()>& call, CString* pText);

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
