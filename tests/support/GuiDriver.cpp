#include "GuiDriver.h"

#include <dlgs.h>

#include <cstdio>
#include <string>

namespace gui {
namespace {
struct ModalRun {
    std::function<HWND()> window;  // the dialog's window, null while there is none
    const std::function<void(HWND)>* pScript;
    HANDLE hDone;  // set when the modal call has returned
};

DWORD WINAPI DriveDialog(void* pParam) {
    auto* run = static_cast<ModalRun*>(pParam);
    HWND hDialog = nullptr;
    WaitUntil([&] {
        hDialog = run->window();
        return hDialog && ::IsWindowVisible(hDialog);
    });
    // Keys go to the active window: a script that types before the dialog is activated
    // would type into nothing. A dialog that never becomes active is driven all the same.
    if (hDialog) WaitUntil([&] { return ::GetForegroundWindow() == hDialog; }, 2000);
    if (hDialog) (*run->pScript)(hDialog);
    // A dialog the script left open is closed, as the close box would.
    while (::WaitForSingleObject(run->hDone, 500) == WAIT_TIMEOUT)
        if (HWND h = run->window()) ::PostMessageA(h, WM_CLOSE, 0, 0);
    return 0;
}

INT_PTR RunDriven(const std::function<INT_PTR()>& call, std::function<HWND()> window,
                  const std::function<void(HWND)>& script, DWORD limitMs) {
    ModalRun run{std::move(window), &script, ::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE hDriver = ::CreateThread(nullptr, 0, &DriveDialog, &run, 0, nullptr);
    CBackground watchdog([&] {
        if (::WaitForSingleObject(run.hDone, limitMs) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "GUI test: the dialog did not end within %lu ms\n", limitMs);
            std::fflush(stderr);
            ::TerminateProcess(::GetCurrentProcess(), 3);
        }
    });
    INT_PTR result = call();
    ::SetEvent(run.hDone);
    ::WaitForSingleObject(hDriver, INFINITE);
    ::CloseHandle(hDriver);
    ::CloseHandle(run.hDone);
    return result;
}

bool KeyIsExtended(WORD vk) {
    return vk == VK_PRIOR || vk == VK_NEXT || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
}

// All null when the thread has no GUI state to tell.
GUITHREADINFO ThreadInfoOf(HWND hWnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info)) info = GUITHREADINFO{};
    return info;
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

INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& script, DWORD limitMs) {
    return RunDriven([&] { return dialog.DoModal(); }, [&] { return dialog.m_hWnd; }, script, limitMs);
}

INT_PTR RunModalCall(const std::function<INT_PTR()>& call, const char* pszCaption,
                     const std::function<void(HWND)>& script, DWORD limitMs) {
    std::string caption(pszCaption);
    return RunDriven(call, [caption] { return ::FindWindowA("#32770", caption.c_str()); }, script, limitMs);
}

HWND WaitForWindow(const char* pszClass, const char* pszCaption, DWORD limitMs) {
    HWND hWnd = nullptr;
    WaitUntil([&] { return (hWnd = ::FindWindowA(pszClass, pszCaption)) != nullptr; }, limitMs);
    return hWnd;
}

HWND WaitForMessageBox(const char* pszCaption, DWORD limitMs) { return WaitForWindow("#32770", pszCaption, limitMs); }

CString MessageBoxText(HWND hBox) {
    char text[512] = "";
    ::GetDlgItemTextA(hBox, 0xFFFF, text, sizeof text);
    return CString(text);
}

void CloseMessageBox(HWND hBox) { ::PostMessageA(::GetDlgItem(hBox, IDOK), BM_CLICK, 0, 0); }

void ChooseFile(HWND hFileDialog, const char* pszPath) {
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
            WaitUntil([&] { return (hBox = ::FindWindowA("#32770", pszCaption)) != nullptr || done; }, 10000);
            if (!hBox) return;
            *pText = MessageBoxText(hBox);
            CloseMessageBox(hBox);
        });
        result = call();
        ::InterlockedExchange(&done, 1);
    }
    return result;
}

HWND FocusOf(HWND hWnd) { return ThreadInfoOf(hWnd).hwndFocus; }

HWND ActiveWindowOf(HWND hWnd) { return ThreadInfoOf(hWnd).hwndActive; }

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
    for (auto it = hold.end(); it != hold.begin();) KeyUp(*--it);
    return reached;
}

CBackground::CBackground(std::function<void()> work)
    : m_work(std::move(work)), m_hThread(::CreateThread(nullptr, 0, &Run, this, 0, nullptr)) {}

CBackground::~CBackground() {
    if (!m_hThread) return;
    ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
}

DWORD WINAPI CBackground::Run(void* pSelf) {
    static_cast<CBackground*>(pSelf)->m_work();
    return 0;
}

}  // namespace gui
