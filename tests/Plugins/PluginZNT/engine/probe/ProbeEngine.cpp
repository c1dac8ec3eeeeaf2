// The probe engine: every entry of the engine table, recording its arguments and answering
// what the test scripted through the control exports of Probe.h.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "probe/Probe.h"

namespace {

// Every engine entry ends in Dispatch, which logs the call under the entry's name and picks its
// return code; the two scan entries, zntef05 and zntef07, then go on to Scan. Scan works from a
// snapshot of the scripted scan and sends its events through Fire, on the caller's thread or on a
// new one. A test sets the script before the engine is called and reads the recorded calls and
// callback results afterwards. Tests and scan threads meet in the globals under g_mutex, while
// g_nRunning counts the asynchronous scans still to finish.
typedef int(__cdecl* Callback)(DWORD, DWORD, DWORD, const char*, const char*, DWORD, DWORD, void*);

struct ResultRecord {
    LONG nKind;
    char szName[256];
    LONG nExtra;
};

const char kObjectName[] = "probe-object";

std::mutex g_mutex;
std::map<std::string, ProbeCall> g_calls;
std::map<std::string, HRESULT> g_returns;
DWORD g_dwVersion = 0;
DWORD g_dwBuild = 0;
BYTE g_bases[28] = {};
ProbeScan g_scan = {};
Callback g_callback = nullptr;
std::vector<int> g_eventResults;
std::atomic<int> g_nRunning{0};

// Arguments travel as DWORDs, so a pointer survives the trip only if its address fits in 32 bits.
template <class T>
T* Ptr(DWORD dwValue) {
    return reinterpret_cast<T*>(static_cast<UINT_PTR>(dwValue));
}

void WaitForScans() {
    while (g_nRunning != 0) ::Sleep(1);
}

void Fire(const ProbeScan& scan, void* pContext) {
    for (int i = 0; i < scan.nEvents && i < 8; ++i) {
        const ProbeEvent& e = scan.events[i];
        // Called without g_mutex held: the mutex is not recursive, and a callback that enters the
        // engine again would lock it in Dispatch. With no callback registered the event still
        // counts, with result -1.
        int result = g_callback ? g_callback(e.dwType, e.dwCode, 0, kObjectName, e.szText, 0, 0, pContext) : -1;
        std::lock_guard<std::mutex> lock(g_mutex);
        g_eventResults.push_back(result);
    }
}

struct AsyncScan {
    ProbeScan scan;
    void* pContext;
};

DWORD WINAPI AsyncScanThread(void* pParameter) {
    AsyncScan* p = static_cast<AsyncScan*>(pParameter);
    ::Sleep(p->scan.dwDelayMs);
    Fire(p->scan, p->pContext);
    delete p;
    // Comes last, so that a zero count means the results are recorded and the scan's copy is
    // freed.
    --g_nRunning;
    return 0;
}

HRESULT Scan(HRESULT hr, DWORD dwContext, DWORD dwRequest, DWORD dwResult) {
    ProbeScan scan;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        scan = g_scan;
        scan.hr = hr;
        g_eventResults.clear();
    }
    // A scripted failure touches neither record nor handle and sends no events, but the previous
    // scan's results are already cleared.
    if (hr < 0) return hr;
    if (ResultRecord* pResult = Ptr<ResultRecord>(dwResult); pResult && scan.bFillResult) {
        pResult->nKind = scan.nKind;
        // Copies all 256 bytes and adds no terminator, so a test can hand over a name that fills
        // the whole field.
        std::memcpy(pResult->szName, scan.szName, sizeof pResult->szName);
    }
    // A non-null request pointer makes the scan asynchronous: with dwDelayMs 300 the call returns
    // at once and the events follow about 300 ms later.
    if (DWORD* pRequest = Ptr<DWORD>(dwRequest)) {
        *pRequest = kProbeRequestHandle;
        // Counted before the thread exists, so WaitForScans cannot miss a scan that has only just
        // begun.
        ++g_nRunning;
        HANDLE hThread = ::CreateThread(nullptr, 0, AsyncScanThread, new AsyncScan{scan, Ptr<void>(dwContext)}, 0,
                                        nullptr);
        if (hThread) ::CloseHandle(hThread);
        return hr;
    }
    Fire(scan, Ptr<void>(dwContext));
    return hr;
}

HRESULT Dispatch(const char* pszName, std::initializer_list<DWORD> args) {
    const DWORD* a = args.begin();
    std::string name = pszName;
    HRESULT hr = S_OK;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        ProbeCall& call = g_calls[name];
        ++call.nCount;
        // Entries with fewer arguments leave the remaining slots zero, not filled from an earlier
        // call.
        std::memset(call.args, 0, sizeof call.args);
        if (args.size()) std::memcpy(call.args, a, args.size() * sizeof(DWORD));
        call.szText[0] = 0;
        const char* text = name == "zntef05" ? Ptr<const char>(a[0]) : name == "zntef53" ? Ptr<const char>(a[1]) : nullptr;
        if (text) lstrcpynA(call.szText, text, sizeof call.szText);
        if (g_returns.count(name)) hr = g_returns[name];
        if (name == "zntef53") g_callback = reinterpret_cast<Callback>(static_cast<UINT_PTR>(a[6]));
        if (hr >= 0 && name == "zntef11") {
            *Ptr<DWORD>(a[0]) = g_dwVersion;
            *Ptr<DWORD>(a[1]) = g_dwBuild;
        }
        if (hr >= 0 && name == "zntef14") std::memcpy(Ptr<BYTE>(a[0]), g_bases, sizeof g_bases);
    }
    // Outside the locked block, because Scan takes g_mutex itself.
    if (name == "zntef05") return Scan(hr, a[5], a[6], a[7]);
    if (name == "zntef07") return Scan(hr, a[6], a[7], a[8]);
    return hr;
}

}  // namespace

extern "C" {

__declspec(dllexport) void __cdecl ProbeReset() {
    // Must precede the lock: running scans need g_mutex to store their results, so waiting while
    // holding it would never end. The registered callback is kept across a reset.
    WaitForScans();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
    g_returns.clear();
    g_dwVersion = g_dwBuild = 0;
    std::memset(g_bases, 0, sizeof g_bases);
    g_scan = ProbeScan{};
    g_eventResults.clear();
}

__declspec(dllexport) void __cdecl ProbeSetReturn(const char* pszEntry, HRESULT hr) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_returns[pszEntry] = hr;
}

__declspec(dllexport) BOOL __cdecl ProbeLastCall(const char* pszEntry, ProbeCall* pCall) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_calls.find(pszEntry);
    if (it == g_calls.end()) {
        // An entry not called since the reset reads as nCount 0 with zero arguments, so tests can
        // check for zero calls without looking at the return value.
        std::memset(pCall, 0, sizeof *pCall);
        return FALSE;
    }
    *pCall = it->second;
    return TRUE;
}

__declspec(dllexport) void __cdecl ProbeSetVersion(DWORD dwVersion, DWORD dwBuild) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_dwVersion = dwVersion;
    g_dwBuild = dwBuild;
}

__declspec(dllexport) void __cdecl ProbeSetBases(const BYTE* pRecord28) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::memcpy(g_bases, pRecord28, sizeof g_bases);
}

__declspec(dllexport) void __cdecl ProbeSetScan(const ProbeScan* pScan) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_scan = *pScan;
}

__declspec(dllexport) int __cdecl ProbeEventResults(int* pResults, int nMax) {
    // Lets delayed events arrive first: after a late scan with two events, nMax 4 gives 2.
    WaitForScans();
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (; n < nMax && size_t(n) < g_eventResults.size(); ++n) pResults[n] = g_eventResults[n];
    return n;
}

__declspec(dllexport) int __cdecl ProbeFire(DWORD dwType, DWORD dwCode, const char* pszObject, const char* pszText,
                                            void* pContext) {
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        callback = g_callback;
    }
    // Runs on the caller's thread, and its result is returned directly instead of joining
    // g_eventResults.
    return callback ? callback(dwType, dwCode, 0, pszObject, pszText, 0, 0, pContext) : -1;
}

}  // extern "C"

#include "sdk/engine/EngineEntryParams.h"

// The stringized name is the key for recorded calls and scripted returns, so tests must spell an
// entry exactly as it is declared.
#define ZNT_ENGINE_ENTRY(name, argc) \
    extern "C" HRESULT WINAPI name(ZNT_PARAMS_##argc) { return Dispatch(#name, {ZNT_ARGS_##argc}); }
#include "sdk/engine/EngineEntries.h"
