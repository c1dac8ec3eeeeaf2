/*
 * Models which thread awaits or holds which lock and reports suspicious patterns. PreAcquire files
 * a waiting record with count 0, PostAcquire turns it into a hold or drops it, PreRelease looks at
 * the age of the hold, and PostRelease counts it down and removes it. The wrappers call these
 * hooks in that order under m_hGuardMutex, which guards both shared maps: the records by thread id
 * and the learned lock order by object name. Order and deadlock checks run only for a thread that
 * already has a record list.
 */
#include "common/LockAnalyser.h"

#include <algorithm>
#include <cstdlib>

#include "common/Registry.h"

// Before the module's other static objects, which may take locks while they are built or
// destroyed; the dump file name (priority 101) outlives the analyser.
CLockAnalyser g_LockAnalyser __attribute__((init_priority(102)));

namespace {

const char kSettingsKey[] = "Software\\Tendrix Software\\Veltrane\\Settings";
constexpr UINT kThreadBuckets = 311;
constexpr UINT kPrecedenceBuckets = 907;
constexpr DWORD kMinAgeWarningThresh = 250;

// Ids 4096 and 4100 both hash to 256 and share a chain; Lookup tells them apart by the full id.
UINT HashThreadId(const DWORD& dwThreadId) { return dwThreadId >> 4; }

UINT HashObjectName(const CString& strName) {
    UINT h = 0;
    for (const char* p = strName; *p; ++p) h = h * 33 + UINT(static_cast<signed char>(*p));
    return h;
}

enum class Match { Any, Waiting, Held };

bool Matches(const CLockRecord& record, HANDLE hObject, Match match) {
    if (record.m_hObject != hObject) return false;
    switch (match) {
        case Match::Waiting: return record.m_nLockCount == 0;
        case Match::Held: return record.m_nLockCount > 0;
        default: return true;
    }
}

CLockRecordList::iterator FindRecord(CLockRecordList& records, HANDLE hObject, Match match) {
    return std::find_if(records.begin(), records.end(),
                        [&](const std::unique_ptr<CLockRecord>& p) { return Matches(*p, hObject, match); });
}

CLockRecord* FindRecordPtr(CLockRecordList& records, HANDLE hObject, Match match) {
    auto it = FindRecord(records, hObject, match);
    return it == records.end() ? nullptr : it->get();
}

bool Contains(const CSubordinateList& names, const CString& strName) {
    return std::find(names.begin(), names.end(), strName) != names.end();
}

}  // namespace

CLockAnalyser::CLockAnalyser()
    : m_mapThreadRecords(HashThreadId, kThreadBuckets), m_mapPrecedence(HashObjectName, kPrecedenceBuckets) {
    m_hGuardMutex = ::CreateMutexA(nullptr, FALSE, nullptr);
    std::srand(1);
    m_bUseDeadlockDetection = 0;
    // The hooks must never run without mutual exclusion: no guard, no analyser.
    if (!m_hGuardMutex) return;
    try {
        LoadSettings();
    } catch (...) {
        m_bUseDeadlockDetection = 0;
        m_mapPrecedence.RemoveAll();
    }
}

CLockAnalyser::~CLockAnalyser() {
    // The switch goes first so that locks used later in the teardown skip the hooks; the invalid
    // handle makes CallHook turn back a caller that saw the switch still on.
    m_bUseDeadlockDetection = 0;
    if (m_hGuardMutex) ::CloseHandle(m_hGuardMutex);
    m_hGuardMutex = INVALID_HANDLE_VALUE;
    m_mapThreadRecords.RemoveAll();
    m_mapPrecedence.RemoveAll();
}

void CLockAnalyser::LoadSettings() {
    auto read = [](const char* pszValue, DWORD dwDefault) {
        return RegReadDWORD(HKEY_LOCAL_MACHINE, kSettingsKey, pszValue, dwDefault);
    };
    m_bUseDeadlockDetection = read("UseDeadlockDetection", 0) != 0;
    m_bUseDeadlockDetectionStress = read("UseDeadlockDetectionStress", 0) != 0;
    m_bCheckLockPrecedence = read("CheckLockPrecedence", 0) != 0;
    m_dwLockAgeWarningThresh = std::max(read("LockAgeWarningThresh", 1000), kMinAgeWarningThresh);
    // Here only the value 1 switches on: a 2 turns this logging off, though it would enable the
    // flags above.
    m_bLogUnnamedObjects = read("LogUnnamedObjects", 1) == 1;
    m_bLogAgeWarnings = read("LogAgeWarnings", 1) == 1;
    if (m_bUseDeadlockDetection && m_bCheckLockPrecedence) LoadDefaultPrecedence();
}

void CLockAnalyser::LoadDefaultPrecedence() {
    static const char* const kPairs[][2] = {
        {"Hosted VPNs", "IP Manager Route Table"},
        {"VPNManager: Publishable Routes", "IP Manager Route Table"},
        {"VPNNode: published route table", "IP Manager Route Table"},
        {"Session Database:Sessions", "User Database"},
        {"Scheduler Events", "DS Analysers"},
    };
    // The first name is the lock held, the second the one taken inside it. Holding "User Database"
    // while requesting "Session Database:Sessions" is therefore a conflict from the start.
    for (const auto& pair : kPairs) m_mapPrecedence.LookupOrAdd(pair[0]).push_back(pair[1]);
}

bool CLockAnalyser::PreAcquire(HANDLE hObject, const char* pszObjectName) {
    const char* pszName = pszObjectName ? pszObjectName : "";
    const DWORD dwThreadId = ::GetCurrentThreadId();
    CLockRecordList* pRecords = m_mapThreadRecords.Lookup(dwThreadId);
    if (!pRecords) {
        // An outermost acquisition: nothing held, nothing to check.
        m_mapThreadRecords.Add(dwThreadId).push_back(std::make_unique<CLockRecord>(hObject, pszName));
        return false;
    }
    if (FindRecordPtr(*pRecords, hObject, Match::Held)) return false;  // re-entrant: PostAcquire counts it

    auto record = std::make_unique<CLockRecord>(hObject, pszName);
    if (m_bCheckLockPrecedence) {
        // Must come before CheckPrecedence, whose GetObjectName call replaces the empty name by
        // the handle number.
        if (!*pszName && m_bLogUnnamedObjects) ReportUnnamedObject(*record);
        if (CheckPrecedence(*pRecords, *record)) ReportPrecedenceConflict(*pRecords, *record);
    }
    CLockRecord& request = *record;
    // The request joins the list after the precedence check, which compares it with the thread's
    // other records. Moving the pointer leaves the record where it is, so request stays valid.
    pRecords->push_back(std::move(record));
    return DetectDeadlock(request);
}

// Looks for an owner of the requested object that itself waits for something in the requester's
// chain. Thread A holds X and requests Y, while B holds Y and waits for X: the chain starts with
// A's X, B's waiting record for X matches, and a deadlock is reported. Acquire ignores the result
// and waits all the same.
bool CLockAnalyser::DetectDeadlock(CLockRecord& request) {
    CLockRecord* pOwner = nullptr;
    CLockRecord* pOwnerWaiting = nullptr;
    std::vector<CLockRecord*> chain;
    m_mapThreadRecords.ForEach([&](DWORD dwThreadId, CLockRecordList& records) {
        if (dwThreadId == request.m_dwThreadId) return true;
        CLockRecord* pHeld = FindRecordPtr(records, request.m_hObject, Match::Held);
        if (!pHeld) return true;
        if (chain.empty()) CollectWaitChain(request.m_dwThreadId, chain);
        for (CLockRecord* pLink : chain) {
            if ((pOwnerWaiting = FindWaitingRecord(dwThreadId, pLink->m_hObject))) {
                pOwner = pHeld;
                return false;
            }
        }
        return true;
    });
    if (!pOwner) return false;
    ReportDeadlock(0, request, pOwner, pOwnerWaiting, WAIT_OBJECT_0);
    return true;
}

void CLockAnalyser::CollectWaitChain(DWORD dwThreadId, std::vector<CLockRecord*>& chain) {
    chain.clear();
    std::vector<DWORD> visited{dwThreadId};
    auto appendHeld = [&chain](CLockRecordList& records) {
        for (auto& p : records)
            if (p->m_nLockCount > 0) chain.push_back(p.get());
    };
    if (CLockRecordList* pRecords = m_mapThreadRecords.Lookup(dwThreadId)) appendHeld(*pRecords);
    // Each thread joins at most once, so the walk ends also when the waits form a cycle.
    for (size_t i = 0; i < chain.size(); ++i) {
        // The handle is copied and the loop runs by index because appendHeld grows the chain,
        // which may move its storage.
        const HANDLE hObject = chain[i]->m_hObject;
        m_mapThreadRecords.ForEach([&](DWORD dwOther, CLockRecordList& records) {
            if (std::find(visited.begin(), visited.end(), dwOther) == visited.end() &&
                FindRecordPtr(records, hObject, Match::Waiting)) {
                visited.push_back(dwOther);
                appendHeld(records);
            }
            return true;
        });
    }
}

CLockRecord* CLockAnalyser::FindWaitingRecord(DWORD dwThreadId, HANDLE hObject) {
    CLockRecordList* pRecords = m_mapThreadRecords.Lookup(dwThreadId);
    return pRecords ? FindRecordPtr(*pRecords, hObject, Match::Waiting) : nullptr;
}

CLockRecord* CLockAnalyser::FindOwnerRecord(HANDLE hObject) {
    CLockRecord* pOwner = nullptr;
    m_mapThreadRecords.ForEach([&](DWORD, CLockRecordList& records) {
        pOwner = FindRecordPtr(records, hObject, Match::Held);
        return !pOwner;
    });
    return pOwner;
}

// Order is judged by name: the request conflicts when a name the thread already has was learned as
// taken under the requested one. Otherwise the requested name is learned under the thread's other
// names. Only direct pairs are compared, so learning A over B and B over C says nothing about A
// and C.
bool CLockAnalyser::CheckPrecedence(CLockRecordList& records, CLockRecord& record) {
    const CString strKey = record.GetObjectName();
    if (const CSubordinateList* pSubordinates = m_mapPrecedence.Lookup(strKey)) {
        for (auto& p : records)
            if (Contains(*pSubordinates, p->GetObjectName())) return true;  // a conflict learns nothing
    }
    for (auto& p : records) {
        const CString& strHeld = p->GetObjectName();
        CSubordinateList& subordinates = m_mapPrecedence.LookupOrAdd(strHeld);
        if (strKey != strHeld && !Contains(subordinates, strKey)) subordinates.push_back(strKey);
    }
    return false;
}

void CLockAnalyser::PostAcquire(HANDLE hObject, DWORD dwWaitResult) {
    CLockRecordList* pRecords = m_mapThreadRecords.Lookup(::GetCurrentThreadId());
    if (!pRecords) return;
    auto it = FindRecord(*pRecords, hObject, Match::Any);
    if (it == pRecords->end()) return;
    CLockRecord& record = **it;
    if (dwWaitResult == WAIT_OBJECT_0) {
        // The age starts at the first hold: waiting time does not count, and re-entrant holds do
        // not restart it.
        if (record.m_nLockCount == 0) record.m_dwTick = ::GetTickCount();
        ++record.m_nLockCount;
        return;
    }
    // Only a waiting record goes; a failed re-entrant wait leaves the thread's hold as it is.
    // The thread's list stays, even empty, so that its next acquisition runs every check.
    std::unique_ptr<CLockRecord> failed;
    if (record.m_nLockCount == 0) {
        // Taking ownership keeps record valid for the report below, while the erased entry no
        // longer appears among the listed records.
        failed = std::move(*it);
        pRecords->erase(it);
    }
    ReportDeadlock(1, record, FindOwnerRecord(hObject), nullptr, dwWaitResult);
}

int CLockAnalyser::PreRelease(HANDLE hObject) {
    CLockRecordList* pRecords = m_mapThreadRecords.Lookup(::GetCurrentThreadId());
    CLockRecord* pRecord = pRecords ? FindRecordPtr(*pRecords, hObject, Match::Any) : nullptr;
    // Only the final release of a re-entrant hold is examined.
    if (!pRecord || pRecord->m_nLockCount != 1) return 0;
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100 gives
    // 512 ms.
    const DWORD dwAge = ::GetTickCount() - pRecord->m_dwTick;
    if (dwAge > m_dwLockAgeWarningThresh && m_bLogAgeWarnings) ReportAgeWarning(*pRecord, dwAge);
    if (!m_bUseDeadlockDetectionStress) return 0;
    // Release sleeps this long with the mutex still held, which stretches the hold: 0 to 31 ms for
    // age 0, otherwise at least 5 ms and at most the age plus 5. Age 4 gives 5 or 9.
    return dwAge == 0 ? (std::rand() & 31) : int((DWORD(std::rand()) & dwAge) + 5);
}

void CLockAnalyser::PostRelease(HANDLE hObject, bool bReleased) {
    const DWORD dwThreadId = ::GetCurrentThreadId();
    CLockRecordList* pRecords = m_mapThreadRecords.Lookup(dwThreadId);
    if (!pRecords || !bReleased) return;
    auto it = FindRecord(*pRecords, hObject, Match::Any);
    if (it == pRecords->end() || (*it)->m_nLockCount <= 0) return;
    if (--(*it)->m_nLockCount > 0) return;
    pRecords->erase(it);
    // Without a list the thread's next lock counts as outermost again and skips the checks.
    if (pRecords->empty()) m_mapThreadRecords.Remove(dwThreadId);
}

// Waiting records count as much as held ones, whichever thread they belong to. Only the first
// match is reported, and LockCloseHandle closes the handle regardless.
void CLockAnalyser::CheckDeletion(HANDLE hObject, const char* pszObjectName) {
    CLockRecord* pFound = nullptr;
    m_mapThreadRecords.ForEach([&](DWORD, CLockRecordList& records) {
        pFound = FindRecordPtr(records, hObject, Match::Any);
        return !pFound;
    });
    if (pFound) ReportDeletionIssue(pszObjectName ? pszObjectName : "", hObject, *pFound);
}
