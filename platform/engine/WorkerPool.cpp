#include "platform/engine/WorkerPool.h"

#include <utility>

// Reached with live workers only when the library is unloaded at process exit without being
// deinitialised: the system has ended the threads already, and the loader lock forbids a join.
CWorkerPool::~CWorkerPool() {
    for (std::thread& t : m_threads)
        if (t.joinable()) t.detach();
}

void CWorkerPool::Start(size_t nThreads) {
    m_bStopping = false;
    try {
        for (size_t i = 0; i < nThreads; ++i) m_threads.emplace_back(&CWorkerPool::Run, this);
    } catch (...) {
        Stop();
        throw;
    }
}

void CWorkerPool::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void CWorkerPool::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
}

void CWorkerPool::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bStopping || !m_tasks.empty(); });
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        try {
            task();
        } catch (...) {
        }
    }
}
