// A thread that wakes on every change in the bases folder, and at a fixed interval.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "framework/UniqueHandle.h"

class CBasesWatcher {
public:
    // The interval covers what a change notification cannot: a folder that does not exist yet.
    static constexpr DWORD kPollMilliseconds = 2000;

    CBasesWatcher() = default;
    CBasesWatcher(const CBasesWatcher&) = delete;
    CBasesWatcher& operator=(const CBasesWatcher&) = delete;
    ~CBasesWatcher();

    // onWake runs on the watcher's thread after each change and each interval. Changes from
    // the moment Start returns are seen.
    void Start(const std::string& strFolder, std::function<void()> onWake);
    // Waits for a wake-up in progress to return; not to be called from onWake.
    void Stop();

private:
    static DWORD WINAPI ThreadMain(void* pWatcher);
    void Run();

    std::string m_strFolder;
    std::function<void()> m_onWake;
    CUniqueHandle m_stop;
    CUniqueChangeNotification m_change;  // invalid while the folder cannot be watched
    CUniqueHandle m_thread;  // a system thread, as the worker pool's
};
