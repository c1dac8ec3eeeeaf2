// A small fixed pool of worker threads that run posted tasks in posting order.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "framework/UniqueHandle.h"

class CWorkerPool {
public:
    CWorkerPool() = default;
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;
    ~CWorkerPool();

    bool IsRunning() const { return !m_threads.empty(); }
    void Start(size_t nThreads);
    // A task's exception is caught and dropped: it never ends a worker.
    void Post(std::function<void()> task);
    // Runs the tasks still queued, then ends and joins every worker.
    void Stop();

private:
    static DWORD WINAPI ThreadMain(void* pPool);
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_bStopping = false;
    // System threads: the thread library's own keep a handle of theirs for good at every
    // load of the library once several start or end together.
    std::vector<CUniqueHandle> m_threads;
};
