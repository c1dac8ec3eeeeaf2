// The probe updater's control exports: a scriptable UpdSdk.dll for the tests that records every
// call with the settings record as the updater saw it, and answers what the test sets.
#pragma once

#include <windows.h>

constexpr int kProbeRecordBytes = 164;
constexpr int kProbeTextBytes = 300;

// The record's texts that DoDownload copies out, in this order.
enum ProbeText {
    PROBE_COMPONENTS,
    PROBE_PLATFORMS,
    PROBE_INDEX_FILE,
    PROBE_INDEX_NAME,
    PROBE_DOWNLOAD_FOLDER,
    PROBE_BASES_FOLDER,
    PROBE_TQRV_FOLDER,
    PROBE_PROXY_ADDRESS,
    PROBE_PROXY_LOGIN,
    PROBE_PROXY_PASSWORD,
    PROBE_TEXT_COUNT,
};

// One call of an entry: its name, its arguments, a copy of the settings record (zero until
// InitializeExA has named one) and, for DoDownload, the texts the record points at.
struct ProbeUpdCall {
    char szEntry[32];
    DWORD args[5];  // InitializeExA: record, second, journal, folder, fifth; SetLogCallback: callback
    char szFolder[kProbeTextBytes];  // InitializeExA's folder
    BYTE record[kProbeRecordBytes];
    char texts[PROBE_TEXT_COUNT][kProbeTextBytes];
};

// One journal report that DoDownload sends; a null text when bNoText.
struct ProbeJournalEvent {
    int nType;
    LONG nCode;
    BOOL bNoText;
    char szText[kProbeTextBytes];
};

// Control exports (C calling convention), looked up by name.
typedef void(__cdecl* ProbeUpdResetFn)();
// The result of InitializeExA, SetLogCallback, DoDownload or Uninitialize (default 0).
typedef void(__cdecl* ProbeUpdSetReturnFn)(const char* pszEntry, LONG nResult);
// The reports DoDownload sends through the journal callback before it returns; at most 16.
typedef void(__cdecl* ProbeUpdSetJournalFn)(const ProbeJournalEvent* pEvents, int nEvents);
// How long DoDownload waits before it returns.
typedef void(__cdecl* ProbeUpdSetDelayFn)(DWORD dwMilliseconds);
// The calls since the reset, in order; returns their count (at most 64 are kept).
typedef int(__cdecl* ProbeUpdCallsFn)(ProbeUpdCall* pCalls, int nMax);
// The journal callback's results for the reports of the last DoDownload, in order.
typedef int(__cdecl* ProbeUpdJournalResultsFn)(int* pResults, int nMax);
