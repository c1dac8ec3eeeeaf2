// A small fixed pool of worker threads that run posted tasks in posting order.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_bStopping = false;
    std::vector<std::thread> m_threads;
};
