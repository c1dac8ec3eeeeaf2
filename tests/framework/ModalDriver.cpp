#include "tests/framework/ModalDriver.h"

#include <cstdio>

namespace {

constexpr DWORD kLimitMs = 15000;

struct CSearch {
    const char* pszClass;
    HWND hFound;
};

BOOL CALLBACK MatchWindow(HWND hWnd, LPARAM lParam) {
    auto* search = reinterpret_cast<CSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    char cls[64] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(hWnd) || lstrcmpA(cls, search->pszClass) != 0) return TRUE;
    search->hFound = hWnd;
    return FALSE;
}

[[noreturn]] void GiveUp(const char* pszWhat, const std::string& cls) {
    std::fprintf(stderr, "modal driver: %s (window class %s); ending the test run\n", pszWhat, cls.c_str());
    std::fflush(stderr);
    ExitProcess(3);
}

}  // namespace

bool HasDisplay() {
    char display[256];
    DWORD length = GetEnvironmentVariableA("DISPLAY", display, sizeof display);
    return length > 0 && length < sizeof display;
}

CModalDriver::CModalDriver(const char* pszClass, std::function<void(HWND)> action)
    : m_strClass(pszClass), m_hDone(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    m_thread = std::thread(&CModalDriver::Drive, this, std::move(action));
}

void CModalDriver::Finish() {
    if (!m_thread.joinable()) return;
    SetEvent(m_hDone);
    m_thread.join();
    CloseHandle(m_hDone);
}

void CModalDriver::Drive(std::function<void(HWND)> action) {
    for (DWORD waited = 0; !m_hWnd; waited += 20) {
        // The modal call may have failed without showing anything.
        if (WaitForSingleObject(m_hDone, 20) == WAIT_OBJECT_0) return;
        if (waited > kLimitMs) GiveUp("the window did not appear", m_strClass);
        CSearch search{m_strClass.c_str(), nullptr};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        m_hWnd = search.hFound;
    }
    char caption[256] = {};
    GetWindowTextA(m_hWnd, caption, sizeof caption);
    m_strCaption = caption;
    action(m_hWnd);
    if (WaitForSingleObject(m_hDone, kLimitMs) != WAIT_OBJECT_0) GiveUp("the modal call did not return", m_strClass);
}
