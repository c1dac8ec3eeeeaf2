/*
 * Gives the lock tests a worker thread that runs queued tasks, a way to rebuild the global
 * analyser under chosen registry settings, and the means to read and compare its dump file. A
 * worker is one mutex-guarded queue: Post fills it, Loop empties it on the worker's own thread,
 * and Run is a Post that waits for the end of its task. A reload puts the settings in place before
 * it destroys and rebuilds g_LockAnalyser, and removes them afterwards. Dump checks go from
 * ReadDumpLines to ExpectLines, which compares line by line through LineMatches.
 */
#include "tests/common/LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <future>
#include <iterator>
#include <new>
#include <sstream>

#include "common/LockWrappers.h"

namespace {

const char kSettingsKey[] = "Software\\Tendrix Software\\Veltrane\\Settings";
const char* const kSettingNames[] = {"UseDeadlockDetection", "UseDeadlockDetectionStress", "CheckLockPrecedence",
                                     "LockAgeWarningThresh", "LogUnnamedObjects",          "LogAgeWarnings"};
const char kDumpFile[] = "LockAnalyserDumpFileYW.txt";

// Matches an expected line piece by piece: "{n}" is a decimal number, a final "{*}" any rest.
bool LineMatches(const std::string& actual, const std::string& expected) {
    // The two positions drift apart at each "{n}": with "age {n} x" against "age 1234 x", a moves
    // from 4 to 8 while e moves from 4 to 7.
    size_t a = 0, e = 0;
    while (e < expected.size()) {
        // Anywhere but at the end, "{*}" is compared as three ordinary characters.
        if (expected.compare(e, 3, "{*}") == 0 && e + 3 == expected.size()) return true;
        if (expected.compare(e, 3, "{n}") == 0) {
            size_t digits = a;
            while (digits < actual.size() && std::isdigit(static_cast<unsigned char>(actual[digits]))) ++digits;
            // At least one digit is required, so an empty number or a minus sign fails.
            if (digits == a) return false;
            a = digits;
            e += 3;
            continue;
        }
        if (a >= actual.size() || actual[a] != expected[e]) return false;
        ++a;
        ++e;
    }
    // Text left over in the actual line is a mismatch.
    return a == actual.size();
}

}  // namespace

CWorker::CWorker() {
    std::promise<DWORD> id;
    auto started = id.get_future();
    // The thread reports its own id and the constructor waits for it, so Id() needs no lock later.
    m_thread = std::thread([this, &id] {
        id.set_value(::GetCurrentThreadId());
        Loop();
    });
    m_dwId = started.get();
}

CWorker::~CWorker() {
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_one();
    m_thread.join();
}

void CWorker::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_cv.notify_one();
}

void CWorker::Run(std::function<void()> task) {
    // Must not be called from a task of the same worker: Loop would be busy with the caller and
    // never reach the new task.
    std::promise<void> done;
    auto finished = done.get_future();
    Post([&] {
        task();
        done.set_value();
    });
    finished.wait();
}

void CWorker::Loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_bStop || !m_tasks.empty(); });
            // An empty queue gets past the wait only when stopping, so tasks queued before the
            // stop still run.
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs with the mutex released, so other threads, and the task itself, can Post meanwhile.
        task();
    }
}

void WriteAnalyserSettings(CSettings settings) {
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE,
                                               nullptr, &hKey, nullptr));
    for (const auto& setting : settings)
        EXPECT_EQ(ERROR_SUCCESS, ::RegSetValueExA(hKey, setting.first, 0, REG_DWORD,
                                                  reinterpret_cast<const BYTE*>(&setting.second), sizeof(DWORD)));
    ::RegCloseKey(hKey);
}

void DeleteAnalyserSettings() {
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_SET_VALUE, &hKey) != ERROR_SUCCESS) return;
    for (const char* pszName : kSettingNames) ::RegDeleteValueA(hKey, pszName);
    ::RegCloseKey(hKey);
}

void ReloadAnalyser(CSettings settings) {
    // Clears values left by an interrupted run, so only the given settings count.
    DeleteAnalyserSettings();
    WriteAnalyserSettings(settings);
    g_LockAnalyser.~CLockAnalyser();
    new (&g_LockAnalyser) CLockAnalyser;
    DeleteAnalyserSettings();
    ClearLockLocation();
}

bool DumpFileExists() { return ::GetFileAttributesA(kDumpFile) != INVALID_FILE_ATTRIBUTES; }

void DeleteDumpFile() {
    ::DeleteFileA(kDumpFile);
    EXPECT_FALSE(DumpFileExists());
}

std::vector<std::string> ReadDumpLines() {
    // Binary mode keeps the CR LF pairs, which text mode would turn into a bare LF.
    std::ifstream file(kDumpFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    // For "a\r\nb\r\n" start goes 0, 3, 6 and the loop ends; an empty or missing file gives no
    // lines.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line without CR LF: " << text.substr(start);
            break;
        }
        std::string line = text.substr(start, end - start);
        EXPECT_EQ(std::string::npos, line.find_first_of("\r\n")) << "stray line break in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    std::ostringstream all;
    for (const std::string& line : actual) all << line << "\n";
    // The sizes must agree first, since the loop below indexes both vectors with one counter.
    ASSERT_EQ(expected.size(), actual.size()) << all.str();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(LineMatches(actual[i], expected[i])) << "line " << i << "\n  actual:   " << actual[i]
                                                         << "\n  expected: " << expected[i];
}

std::string Dash() { return std::string(87, '-'); }

std::vector<std::string> EntryHeader() { return {Dash(), " Locking Dump File opened: {*}", Dash()}; }

unsigned Num(HANDLE h) { return unsigned(UINT_PTR(h)); }

std::string RecordLine(DWORD dwThreadId, const char* pszObject, HANDLE hObject, int nCount, const char* pszLocation) {
    return " Record: Thread  [" + std::to_string(dwThreadId) + "], object " + pszObject + " [" +
           std::to_string(Num(hObject)) + "] lock count " + std::to_string(nCount) + " age {n} " + pszLocation;
}

std::vector<DWORD> ThreadMapOrder(const std::vector<DWORD>& creationOrder) {
    // Bucket (id >> 4) mod 311 in ascending order; a later entry stands before an earlier one.
    std::vector<DWORD> order(creationOrder.rbegin(), creationOrder.rend());
    // Being stable, the sort keeps the reversed order within a bucket: ids 16 and 4992 both fall
    // in bucket 1 (312 mod 311), so 4992, created later, comes first.
    std::stable_sort(order.begin(), order.end(),
                     [](DWORD a, DWORD b) { return (a >> 4) % 311 < (b >> 4) % 311; });
    return order;
}
