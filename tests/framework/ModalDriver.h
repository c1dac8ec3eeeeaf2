// Drives a modal window of this process from a second thread, as a user would.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

// True when Wine has an X display to show windows on.
bool HasDisplay();

// Waits on a second thread for a visible top-level window of this process with the given
// class and hands it to the action, which posts what a user would do. The test thread
// meanwhile runs the modal call. Each step has a time limit: when the window does not
// appear, or the modal call does not return after the action, the process ends with a
// message, so that no test hangs.
class CModalDriver {
public:
    CModalDriver(const char* pszClass, std::function<void(HWND)> action);
    ~CModalDriver() { Finish(); }
    CModalDriver(const CModalDriver&) = delete;
    CModalDriver& operator=(const CModalDriver&) = delete;

    // Call once the modal call has returned: ends the driver's thread.
    void Finish();
    // After Finish: the window's caption as it was found.
    const std::string& Caption() const { return m_strCaption; }

private:
    void Drive(std::function<void(HWND)> action);

    std::string m_strClass;
    HANDLE m_hDone;
    HWND m_hWnd = nullptr;
    std::string m_strCaption;
    std::thread m_thread;
};
