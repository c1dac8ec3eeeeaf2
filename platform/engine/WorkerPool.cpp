#include "platform/engine/WorkerPool.h"

#include <system_error>
#include <utility>

// Reached with live workers only when the library is unloaded at process exit without being
// deinitialised: the system has ended the threads already, and the loader lock forbids a
// join. The handles close with the vector.
CWorkerPool::~CWorkerPool() = default;

void CWorkerPool::Start(size_t nThreads) {
    m_bStopping = false;
    try {
        for (size_t i = 0; i < nThreads; ++i) {
            m_threads.reserve(m_threads.size() + 1);  // a thread that runs never loses its handle
            CUniqueHandle thread(::CreateThread(nullptr, 0, &CWorkerPool::ThreadMain, this, 0, nullptr));
            if (!thread) throw std::system_error(int(::GetLastError()), std::system_category());
            m_threads.push_back(std::move(thread));
        }
    } catch (...) {
        Stop();
        throw;
    }
}

DWORD WINAPI CWorkerPool::ThreadMain(void* pPool) {
    static_cast<CWorkerPool*>(pPool)->Run();
    return 0;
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
    for (const CUniqueHandle& thread : m_threads) ::WaitForSingleObject(thread.Get(), INFINITE);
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
