// The probe updater: every entry of the updater binding, recording its calls and answering what
// the test scripted through the control exports of ProbeUpdater.h.
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/updater/UpdaterApi.h"
#include "probe/ProbeUpdater.h"

namespace {

constexpr size_t kMaxCalls = 64;
constexpr int kMaxEvents = 16;

// Guards the globals below. It is not recursive and Record locks it, so an entry must release it
// before calling Record.
std::mutex g_mutex;
std::vector<ProbeUpdCall> g_calls;
std::map<std::string, LONG> g_returns;
std::vector<ProbeJournalEvent> g_events;
std::vector<int> g_journalResults;
DWORD g_dwDelay = 0;
// Borrowed from the caller of InitializeExA and read again at each recorded call, so the record
// must outlive its use until Uninitialize or a reset.
const BYTE* g_pRecord = nullptr;
UpdaterJournalFn g_pfnJournal = nullptr;

// Copies bytes instead of casting the pointer, so the offset needs no particular alignment.
template <class T>
T Field(const BYTE* pRecord, size_t offset) {
    T value;
    std::memcpy(&value, pRecord + offset, sizeof value);
    return value;
}

// A null source leaves the target as it was, which is empty in a fresh call. Longer texts are cut
// to 299 characters and a terminator.
void CopyText(char* pszTarget, const char* pszSource) {
    if (pszSource) lstrcpynA(pszTarget, pszSource, kProbeTextBytes);
}

// The texts the settings record points at when the download runs.
void CopyRecordTexts(ProbeUpdCall& call) {
    // In the order of ProbeText, since the index serves both. Neighbours such as 0x30 and 0x34 lie
    // four bytes apart, so the reads fit a build with 4-byte pointers.
    const size_t offsets[] = {0x08, 0x28, 0x30, 0x34, 0x48, 0x4c, 0x50, 0x64 + 4, 0x64 + 12, 0x64 + 16};
    for (int i = 0; i < PROBE_TEXT_COUNT; ++i) CopyText(call.texts[i], Field<const char*>(g_pRecord, offsets[i]));
}

// Stores the call and looks up its scripted result under one lock. An entry without a script
// answers 0.
LONG Record(const char* pszEntry, std::initializer_list<DWORD> args = {}, const char* pszFolder = nullptr) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ProbeUpdCall call = {};
    lstrcpynA(call.szEntry, pszEntry, sizeof call.szEntry);
    size_t i = 0;
    // ProbeUpdCall has room for five arguments, so no entry may pass more.
    for (DWORD arg : args) call.args[i++] = arg;
    CopyText(call.szFolder, pszFolder);
    // Copied anew at each call, so changes the caller makes to its record between two calls can be
    // seen.
    if (g_pRecord) std::memcpy(call.record, g_pRecord, kProbeRecordBytes);
    if (g_pRecord && std::strcmp(pszEntry, "DoDownload") == 0) CopyRecordTexts(call);
    // Calls past the 64th are not kept but still get their scripted answer.
    if (g_calls.size() < kMaxCalls) g_calls.push_back(call);
    auto found = g_returns.find(pszEntry);
    return found == g_returns.end() ? 0 : found->second;
}

DWORD U(const void* p) { return DWORD(reinterpret_cast<UINT_PTR>(p)); }

}  // namespace

extern "C" {

LONG __cdecl InitializeExA(void* pSettings, int nSecond, UpdaterJournalFn pfnJournal, const char* pszFolder,
                           int nFifth) {
    LONG result;
    {
        // Set before Record runs, so that the InitializeExA call already carries the new record.
        // The inner block ends the lock that Record takes again.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_pRecord = static_cast<const BYTE*>(pSettings);
        g_pfnJournal = pfnJournal;
    }
    result = Record("InitializeExA", {U(pSettings), DWORD(nSecond), U(reinterpret_cast<void*>(pfnJournal)),
                                      U(pszFolder), DWORD(nFifth)},
                    pszFolder);
    return result;
}

LONG __cdecl SetLogCallback(UpdaterLogFn pfnLog) {
    return Record("SetLogCallback", {U(reinterpret_cast<void*>(pfnLog))});
}

LONG __cdecl DoDownload() {
    // The result is fixed here, so a script changed from inside a journal callback counts from the
    // next download on.
    LONG result = Record("DoDownload");
    std::vector<ProbeJournalEvent> events;
    UpdaterJournalFn pfnJournal;
    DWORD dwDelay;
    {
        // Works on copies from here on: the callback runs without the lock and may call back into
        // the probe without a deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        events = g_events;
        pfnJournal = g_pfnJournal;
        dwDelay = g_dwDelay;
        g_journalResults.clear();
    }
    for (const ProbeJournalEvent& e : events) {
        // The event and its text live in this function's locals, so the pointers hold during the
        // callback and no longer than this download.
        UpdaterJournalEvent event = {e.nCode, e.bNoText ? nullptr : e.szText};
        // Without a callback -1 is noted, so there is still one result per report.
        int answer = pfnJournal ? pfnJournal(e.nType, &event) : -1;
        std::lock_guard<std::mutex> lock(g_mutex);
        g_journalResults.push_back(answer);
    }
    ::Sleep(dwDelay);
    return result;
}

LONG __cdecl Uninitialize() {
    // Recorded before the pointers are dropped, so this call still carries a copy of the record.
    LONG result = Record("Uninitialize");
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pRecord = nullptr;
    g_pfnJournal = nullptr;
    return result;
}

// The comma records the call, then discards the scripted result: this entry and the six below
// answer E_NOTIMPL whatever the test sets.
LONG __cdecl InitializeA() { return Record("InitializeA"), E_NOTIMPL; }
LONG __cdecl GetUpdateDateA() { return Record("GetUpdateDateA"), E_NOTIMPL; }
LONG __cdecl GetBlackListFilesA() { return Record("GetBlackListFilesA"), E_NOTIMPL; }
LONG __cdecl GetErrorDescriptionA() { return Record("GetErrorDescriptionA"), E_NOTIMPL; }
LONG __cdecl CheckLocalFiles() { return Record("CheckLocalFiles"), E_NOTIMPL; }
LONG __cdecl SetJournalCallback() { return Record("SetJournalCallback"), E_NOTIMPL; }
LONG __cdecl GetCurrentVersion() { return Record("GetCurrentVersion"), E_NOTIMPL; }

// Forgets the scripts as well as the calls, so results, reports and the delay must be set after
// it.
void __cdecl ProbeUpdReset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
    g_returns.clear();
    g_events.clear();
    g_journalResults.clear();
    g_dwDelay = 0;
    g_pRecord = nullptr;
    g_pfnJournal = nullptr;
}

// The name must be spelled as the entry passes it to Record, for example "DoDownload". A second
// script for the same entry replaces the first.
void __cdecl ProbeUpdSetReturn(const char* pszEntry, LONG nResult) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_returns[pszEntry] = nResult;
}

void __cdecl ProbeUpdSetJournal(const ProbeJournalEvent* pEvents, int nEvents) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Replaces the earlier reports and drops what exceeds the limit: of 20 the first 16 are kept.
    g_events.assign(pEvents, pEvents + (nEvents < kMaxEvents ? nEvents : kMaxEvents));
}

void __cdecl ProbeUpdSetDelay(DWORD dwMilliseconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_dwDelay = dwMilliseconds;
}

// Copies at most nMax calls but returns how many are kept, so a result above nMax tells the caller
// that its array was too small.
int __cdecl ProbeUpdCalls(ProbeUpdCall* pCalls, int nMax) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (; n < int(g_calls.size()) && n < nMax; ++n) pCalls[n] = g_calls[n];
    return int(g_calls.size());
}

// Counts like ProbeUpdCalls: the return value is the number held, not the number copied.
int __cdecl ProbeUpdJournalResults(int* pResults, int nMax) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (; n < int(g_journalResults.size()) && n < nMax; ++n) pResults[n] = g_journalResults[n];
    return int(g_journalResults.size());
}

}  // extern "C"
