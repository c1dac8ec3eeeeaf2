// Helpers of the lock tests: worker threads, the analyser's settings and reload, the dump file.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "WaitUntil.h"
#include "common/LockAnalyser.h"

// A thread that runs the tasks given to it in order. Run waits for its task; Post does not.
class CWorker {
public:
    CWorker();
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;
    ~CWorker();  // runs what is queued, then ends the thread

    void Post(std::function<void()> task);
    void Run(std::function<void()> task);
    DWORD Id() const { return m_dwId; }

private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    bool m_bStop = false;
    DWORD m_dwId = 0;
    std::thread m_thread;
};

// A handle value that no test process is ever given: waits on it fail at once.
inline HANDLE BogusHandle() { return reinterpret_cast<HANDLE>(UINT_PTR(0x7FFFFFFC)); }

// How long the lock tests wait for another thread's step.
constexpr DWORD kThreadStepMs = 10000;

// Runs fn under the analyser's guard mutex, as the wrappers run the hooks.
template <typename Fn>
auto Guarded(Fn fn) -> decltype(fn()) {
    struct Hold {
        HANDLE h;
        ~Hold() { ::ReleaseMutex(h); }
    } hold{g_LockAnalyser.m_hGuardMutex};
    ::WaitForSingleObject(hold.h, INFINITE);
    return fn();
}

using CSettings = std::initializer_list<std::pair<const char*, DWORD>>;
// Writes the analyser's registry values, builds the analyser anew as a module load does,
// and deletes the values again at once.
void ReloadAnalyser(CSettings settings);
void WriteAnalyserSettings(CSettings settings);
void DeleteAnalyserSettings();

// The dump file in the current directory.
bool DumpFileExists();
void DeleteDumpFile();
// The file's lines without their "\r\n"; a test failure when a line lacks its "\r\n".
std::vector<std::string> ReadDumpLines();
// Compares whole lines. In an expected line "{n}" stands for an unsigned decimal number,
// and a trailing "{*}" for any rest of the line.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected);

// Pieces of expected entries.
std::string Dash();
std::vector<std::string> EntryHeader();  // the three lines with the opening time
std::string RecordLine(DWORD dwThreadId, const char* pszObject, HANDLE hObject, int nCount, const char* pszLocation);
unsigned Num(HANDLE h);
// Thread ids as the analyser walks them, given in the order their entries were made.
std::vector<DWORD> ThreadMapOrder(const std::vector<DWORD>& creationOrder);
