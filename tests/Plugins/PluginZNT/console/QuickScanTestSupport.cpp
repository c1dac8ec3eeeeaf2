/*
 * Runs a scan worker against a message-only window and turns each record it posts into a plain
 * copy that a test can read after the worker's own record is released. RunWorker starts the thread
 * on the collector's window, the collector pumps messages until the finished record arrives, and
 * only then is the end of the thread awaited. The collector has to be made on the thread that
 * pumps, because a window's messages go to the queue of the thread that created it.
 */
#include "QuickScanTestSupport.h"

#include <cstring>

#include "Plugins/PluginZNT/PluginZNT.h"

namespace {

ScanRecord ToRecord(const CFileScanRecord& job) {
    float percent;
    // The integer field carries the bits of a float, so they are copied and not converted:
    // 0x42480000 reads as 50.0, where a cast would give 1112014848.
    std::memcpy(&percent, &job.m_progress.m_nSecond, sizeof percent);
    return {job.m_progress.m_nFirst, job.m_object.m_nValue, job.m_object.m_strText, percent, job.m_result.m_nKind,
            job.m_result.m_szName, job.m_facts};
}

}  // namespace

CRecordCollector::CRecordCollector()
    : m_hWnd(::CreateWindowExA(0, "Message", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}

CRecordCollector::~CRecordCollector() {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

bool CRecordCollector::CollectUntilFinished(const std::function<void(const ScanRecord&)>& onRecord, DWORD limitMs) {
    DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps to zero.
    while (::GetTickCount() - start < limitMs) {
        MSG msg;
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        if (msg.hwnd != m_hWnd || msg.message != WM_SCAN_PROGRESS) {
            ::DispatchMessageA(&msg);
            continue;
        }
        auto* job = reinterpret_cast<CFileScanRecord*>(msg.wParam);
        EXPECT_EQ(1, job->m_bOwned);
        // The copy has to come before the release, after which job is no longer touched.
        records.push_back(ToRecord(*job));
        ReleaseScanRecord(job);
        if (onRecord) onRecord(records.back());
        if (records.back().nType == SCAN_EVENT_FINISHED) return true;
    }
    return false;
}

void QuickScanTest::SetUp() {
    EngineTest::SetUp();
    theApp.m_config.m_bConsole = 1;
}

void QuickScanTest::TearDown() {
    theApp.UnloadEngine();
    EngineTest::TearDown();
}

bool QuickScanTest::InitialiseConsoleEngine(const char* pszFolder) {
    return InitialiseFrom(pszFolder) && theApp.m_config.m_nConsoleEngineState == ENGINE_READY;
}

bool RunWorker(CFileScanThread& worker, CRecordCollector& collector,
               const std::function<void(const ScanRecord&)>& onRecord) {
    // The thread object must outlive its thread, since its handle is waited on below.
    worker.m_bAutoDelete = FALSE;
    if (!worker.Start(WM_SCAN_PROGRESS, collector.Window())) return false;
    bool finished = collector.CollectUntilFinished([&](const ScanRecord& r) {
        if (onRecord) onRecord(r);
    });
    return finished && ::WaitForSingleObject(worker.m_hThread, 10000) == WAIT_OBJECT_0;
}

std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA((folder + "\\*.*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(hFind, &found));
    ::FindClose(hFind);
    return names;
}
