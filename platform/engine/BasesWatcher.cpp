/*
 * Runs one thread that waits for the stop event, a change in the folder or the interval, and calls
 * onWake after the last two. Start creates the event before the thread that waits on it; Stop
 * joins the thread before closing any handle it may still be waiting on.
 */
#include "platform/engine/BasesWatcher.h"

#include <system_error>
#include <utility>

namespace {

constexpr DWORD kWatchedChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

}  // namespace

// As for the worker pool: live only at process exit without deinitialisation, when the
// handle just closes.
CBasesWatcher::~CBasesWatcher() = default;

void CBasesWatcher::Start(const std::string& strFolder, std::function<void()> onWake) {
    m_strFolder = strFolder;
    m_onWake = std::move(onWake);
    m_stop.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!m_stop) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    // Failure is no error here: Run then waits for the interval alone and tries again at each
    // wake-up.
    m_change.Reset(FindFirstChangeNotificationA(m_strFolder.c_str(), FALSE, kWatchedChanges));
    m_thread.Reset(CreateThread(nullptr, 0, &CBasesWatcher::ThreadMain, this, 0, nullptr));
    if (!m_thread) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
}

void CBasesWatcher::Stop() {
    if (!m_thread) return;
    SetEvent(m_stop.Get());
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
    m_stop.Reset();
    m_change.Reset();
}

DWORD WINAPI CBasesWatcher::ThreadMain(void* pWatcher) {
    static_cast<CBasesWatcher*>(pWatcher)->Run();
    return 0;
}

void CBasesWatcher::Run() {
    for (;;) {
        // The stop event comes first because the lowest signalled index is reported, so a stream
        // of changes cannot hide it.
        HANDLE handles[2] = {m_stop.Get(), m_change.Get()};
        DWORD dwWait = WaitForMultipleObjects(m_change ? 2 : 1, handles, FALSE, kPollMilliseconds);
        if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_FAILED) return;
        // Re-armed before onWake, so that a change made while it runs ends the next wait at once.
        if (dwWait == WAIT_OBJECT_0 + 1 && !FindNextChangeNotification(m_change.Get())) m_change.Reset();
        if (!m_change) m_change.Reset(FindFirstChangeNotificationA(m_strFolder.c_str(), FALSE, kWatchedChanges));
        try {
            m_onWake();
        } catch (...) {
        }
    }
}
