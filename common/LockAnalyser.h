// CLockAnalyser: the optional lock-order and deadlock analyser under the lock wrappers,
// its model of which thread awaits or holds which lock, and its dump-file reports.
#pragma once

#include <windows.h>

#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "common/LockRecord.h"
#include "framework/String.h"

// A hash table with chained buckets. A new entry goes to the head of its bucket's chain,
// and a walk goes through the buckets in ascending order and each chain from its head:
// that order decides which record is found first and how reports list the model.
template <typename Key, typename Value>
class CChainedHashMap {
public:
    using Entry = std::pair<const Key, Value>;

    CChainedHashMap(UINT (*pfnHash)(const Key&), UINT nBuckets) : m_pfnHash(pfnHash), m_buckets(nBuckets) {}

    Value* Lookup(const Key& key) {
        for (Entry& entry : Bucket(key))
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    // The caller makes sure that the key is not in the map yet.
    Value& Add(const Key& key) { return Bucket(key).emplace_front(key, Value()).second; }
    Value& LookupOrAdd(const Key& key) {
        Value* pValue = Lookup(key);
        return pValue ? *pValue : Add(key);
    }
    void Remove(const Key& key) {
        Bucket(key).remove_if([&key](const Entry& entry) { return entry.first == key; });
    }
    void RemoveAll() {
        for (auto& bucket : m_buckets) bucket.clear();
    }
    // Calls fn(key, value) in walk order while it returns true; false when fn stopped the walk.
    template <typename Fn>
    bool ForEach(Fn fn) {
        for (auto& bucket : m_buckets)
            for (Entry& entry : bucket)
                if (!fn(entry.first, entry.second)) return false;
        return true;
    }

private:
    std::list<Entry>& Bucket(const Key& key) { return m_buckets[m_pfnHash(key) % m_buckets.size()]; }

    UINT (*m_pfnHash)(const Key&);
    std::vector<std::list<Entry>> m_buckets;
};

// One thread's records in creation order.
using CLockRecordList = std::list<std::unique_ptr<CLockRecord>>;
// The names of the objects taken while a given object was held, in the order learned.
using CSubordinateList = std::vector<CString>;

class CLockAnalyser {
public:
    // Reads the settings once; without its guard mutex the analyser stays off.
    CLockAnalyser();
    CLockAnalyser(const CLockAnalyser&) = delete;
    CLockAnalyser& operator=(const CLockAnalyser&) = delete;
    // The teardown: from here on the analyser is off for the wrappers.
    ~CLockAnalyser();

    // The wrappers' single test before any hook.
    bool IsOn() const { return m_bUseDeadlockDetection != 0; }

    // The hooks, each called by the wrappers under m_hGuardMutex for the calling thread.
    bool PreAcquire(HANDLE hObject, const char* pszObjectName);  // true when a deadlock was reported
    void PostAcquire(HANDLE hObject, DWORD dwWaitResult);
    int PreRelease(HANDLE hObject);  // milliseconds to sleep before the release
    void PostRelease(HANDLE hObject, bool bReleased);
    void CheckDeletion(HANDLE hObject, const char* pszObjectName);

    // The held records of the thread and of every thread that waits, directly or through
    // other waiting threads, for an object in the chain.
    void CollectWaitChain(DWORD dwThreadId, std::vector<CLockRecord*>& chain);
    CLockRecord* FindWaitingRecord(DWORD dwThreadId, HANDLE hObject);
    CLockRecord* FindOwnerRecord(HANDLE hObject);

    // The dump file: each report opens it, appends one entry and closes it again.
    void OpenDumpFile();
    void CloseDumpFile();
    void ReportUnnamedObject(CLockRecord& record);
    void ReportPrecedenceConflict(CLockRecordList& records, CLockRecord& record);
    // Kind 0: a pre-detected deadlock (record, owner's record, owner's waiting record);
    // kind 1: a failed acquisition (record, owner's record or NULL, wait result).
    void ReportDeadlock(int nKind, CLockRecord& record, CLockRecord* pSecond, CLockRecord* pThird,
                        DWORD dwWaitResult);
    void ReportAgeWarning(CLockRecord& record, DWORD dwAge);
    void ReportDeletionIssue(const char* pszObjectName, HANDLE hObject, CLockRecord& record);

    HANDLE m_hGuardMutex = nullptr;
    HANDLE m_hDumpFile = INVALID_HANDLE_VALUE;
    CChainedHashMap<DWORD, CLockRecordList> m_mapThreadRecords;
    CChainedHashMap<CString, CSubordinateList> m_mapPrecedence;
    BYTE m_bUseDeadlockDetection = 0;
    BYTE m_bUseDeadlockDetectionStress = 0;
    BYTE m_bCheckLockPrecedence = 0;
    BYTE m_bLogUnnamedObjects = 0;
    BYTE m_bLogAgeWarnings = 0;
    DWORD m_dwLockAgeWarningThresh = 0;

private:
    void LoadSettings();
    void LoadDefaultPrecedence();
    bool CheckPrecedence(CLockRecordList& records, CLockRecord& record);
    bool DetectDeadlock(CLockRecord& request);

    void WriteDump(const char* pszFormat, ...);
    void WriteDashLine();
    void WriteRecordLine(const CLockRecord& record);
    void WriteAllRecords();
    void WritePrecedenceTable();
    void FinishReport();
};

// Constructed before every other static object of the module and destroyed after them.
extern CLockAnalyser g_LockAnalyser;
// "LockAnalyserDumpFileYW.txt", relative: the file lies in the current directory of each report.
extern CString g_strLockDumpFileName;
