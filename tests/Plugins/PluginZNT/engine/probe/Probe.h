// The probe engine's control exports: a scriptable engine library for the tests that records
// the arguments of every entry and answers what the test sets.
#pragma once

#include <windows.h>

// The last call of one entry: its arguments and, for a text argument, a copy of the text.
struct ProbeCall {
    int nCount;        // calls since the last reset
    DWORD args[11];
    char szText[512];  // zntef05: the path; zntef53: the bases folder
    int nOrder;        // the call's place among the calls of every entry since the last reset
};

// One callback that a scan sends, with the context the scan call was given.
struct ProbeEvent {
    DWORD dwType;
    DWORD dwCode;
    char szText[400];
};

// What the scan entries do. A negative hr is returned at once; otherwise a given result record
// is filled (when bFillResult), then the events are sent: on the calling thread for a
// synchronous call, on a thread of the probe after dwDelayMs for an asynchronous one. A call
// with both a request handle and a result record writes the handle, waits dwDelayMs on its
// caller's thread (zntef32 with the handle ends the wait: the scan then completes as kind 7),
// then fills the record, sends the events and returns hr.
struct ProbeScan {
    HRESULT hr;
    BOOL bFillResult;
    LONG nKind;
    char szName[256];
    int nEvents;
    ProbeEvent events[8];
    DWORD dwDelayMs;
};

// The request handle that asynchronous scans write.
constexpr DWORD kProbeRequestHandle = 0x5EED;

// Control exports (C calling convention), looked up by name.
typedef void(__cdecl* ProbeResetFn)();
typedef void(__cdecl* ProbeSetReturnFn)(const char* pszEntry, HRESULT hr);
typedef BOOL(__cdecl* ProbeLastCallFn)(const char* pszEntry, ProbeCall* pCall);
// Every call of one entry since the last reset, in order; the number copied.
typedef int(__cdecl* ProbeCallLogFn)(const char* pszEntry, ProbeCall* pCalls, int nMax);
typedef void(__cdecl* ProbeSetVersionFn)(DWORD dwVersion, DWORD dwBuild);
// The 28-byte bases record that zntef14 copies out.
typedef void(__cdecl* ProbeSetBasesFn)(const BYTE* pRecord28);
typedef void(__cdecl* ProbeSetScanFn)(const ProbeScan* pScan);
// The callback's results for the events of the last scan, in order.
typedef int(__cdecl* ProbeEventResultsFn)(int* pResults, int nMax);
// Calls the callback that zntef53 registered, as the engine would.
typedef int(__cdecl* ProbeFireFn)(DWORD dwType, DWORD dwCode, const char* pszObject, const char* pszText,
                                  void* pContext);
