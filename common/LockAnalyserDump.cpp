// The lock analyser's dump file: one appended entry per report, each with its own header.
#include "common/LockAnalyser.h"

#include <cstdarg>

#include "common/LocalTime.h"

CString g_strLockDumpFileName __attribute__((init_priority(101)))("LockAnalyserDumpFileYW.txt");

namespace {

const char kDashLine[] =
    "---------------------------------------------------------------------------------------\r\n";
static_assert(sizeof kDashLine - 1 == 87 + 2, "87 dashes and CR LF");

const char* Text(const CString& str) { return str.GetString(); }
// Keeps the low 32 bits, the same number that GetObjectName puts in place of an empty name, so the
// two can be matched in the dump.
unsigned Number(HANDLE h) { return unsigned(UINT_PTR(h)); }

}  // namespace

// Adds an entry header at the end of the file. When the file cannot be opened, for example while
// another process has it open for writing, the handle stays INVALID_HANDLE_VALUE and the writes
// that follow do nothing.
void CLockAnalyser::OpenDumpFile() {
    CloseDumpFile();  // an entry cut short by an exception must not keep the file locked
    m_hDumpFile = ::CreateFileA(g_strLockDumpFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    // OPEN_ALWAYS keeps the existing content but starts at offset 0, where writing would overwrite
    // the oldest entry.
    if (m_hDumpFile != INVALID_HANDLE_VALUE) ::SetFilePointer(m_hDumpFile, 0, nullptr, FILE_END);
    WriteDashLine();
    WriteDump(" Locking Dump File opened: %s\r\n", Text(GetLocalNow().Format("%c")));
    WriteDashLine();
}

void CLockAnalyser::CloseDumpFile() {
    if (m_hDumpFile == INVALID_HANDLE_VALUE) return;
    ::CloseHandle(m_hDumpFile);
    // Resetting the handle lets OpenDumpFile and FinishReport both call this without closing
    // twice.
    m_hDumpFile = INVALID_HANDLE_VALUE;
}

// PreAcquire calls this before the name is replaced, so the object prints with an empty name and
// its handle number has to identify it.
void CLockAnalyser::ReportUnnamedObject(CLockRecord& record) {
    OpenDumpFile();
    WriteDashLine();
    WriteDump(" UNNAMED LOCK OBJECT in Thread %s [%u] attempting to acquire object %s [%u] %s\r\n",
              Text(record.m_strThreadName), unsigned(record.m_dwThreadId), Text(record.m_strObjectName),
              Number(record.m_hObject), Text(record.m_strLockLocation));
    WriteDashLine();
    FinishReport();
}

void CLockAnalyser::ReportPrecedenceConflict(CLockRecordList& records, CLockRecord& record) {
    OpenDumpFile();
    WriteDashLine();
    WriteDump(" LOCK PRECEDENCE CONFLICT in Thread %s [%u] attempting to acquire object %s [%u] %s\r\n",
              Text(record.m_strThreadName), unsigned(record.m_dwThreadId), Text(record.m_strObjectName),
              Number(record.m_hObject), Text(record.m_strLockLocation));
    WriteDashLine();
    // The list is the thread's own and does not yet contain the request, which appears only in the
    // line above.
    for (const auto& p : records) WriteRecordLine(*p);
    WriteDashLine();
    WritePrecedenceTable();
    FinishReport();
}

// Kind 0 comes from DetectDeadlock, whose request is already in the model and so shows up again
// below with lock count 0. Kind 1 comes from PostAcquire, which has removed a failed waiting
// record beforehand; after a failed re-entrant wait the hold is still listed.
void CLockAnalyser::ReportDeadlock(int nKind, CLockRecord& record, CLockRecord* pSecond, CLockRecord* pThird,
                                   DWORD dwWaitResult) {
    if (nKind == 0 && (!pSecond || !pThird)) return;  // a deadlock always names the owner and its wait
    OpenDumpFile();
    WriteDashLine();
    if (nKind == 0) {
        // Each of the three lines takes five arguments, and WriteDump accepts them unchecked, so
        // format and arguments must change together.
        WriteDump(" DEADLOCK Pre-detected in Thread %s [%u] attempting to acquire object %s [%u] %s\r\n"
                  " ==>OWNER: Thread %s [%u] owns object %s [%u] %s\r\n"
                  " ==>WAITING ON: Thread %s [%u] is waiting on object %s [%u] %s\r\n",
                  Text(record.m_strThreadName), unsigned(record.m_dwThreadId), Text(record.m_strObjectName),
                  Number(record.m_hObject), Text(record.m_strLockLocation), Text(pSecond->m_strThreadName),
                  unsigned(pSecond->m_dwThreadId), Text(pSecond->m_strObjectName), Number(pSecond->m_hObject),
                  Text(pSecond->m_strLockLocation), Text(pThird->m_strThreadName), unsigned(pThird->m_dwThreadId),
                  Text(pThird->m_strObjectName), Number(pThird->m_hObject), Text(pThird->m_strLockLocation));
    } else if (pSecond) {
        // The wait result prints in decimal: a timeout shows as 258, WAIT_FAILED as 4294967295.
        WriteDump(" LOCK FAILURE [%u] in Thread %s [%u] attempting to acquire object %s [%u] %s\r\n"
                  " ==>Thread %s [%u] owns object %s [%u] %s\r\n",
                  unsigned(dwWaitResult), Text(record.m_strThreadName), unsigned(record.m_dwThreadId),
                  Text(record.m_strObjectName), Number(record.m_hObject), Text(record.m_strLockLocation),
                  Text(pSecond->m_strThreadName), unsigned(pSecond->m_dwThreadId), Text(pSecond->m_strObjectName),
                  Number(pSecond->m_hObject), Text(pSecond->m_strLockLocation));
    } else {
        WriteDump(" LOCK FAILURE [%u] in Thread %s [%u] attempting to acquire object %s [%u] %s\r\n"
                  " ==>owner unknown\r\n",
                  unsigned(dwWaitResult), Text(record.m_strThreadName), unsigned(record.m_dwThreadId),
                  Text(record.m_strObjectName), Number(record.m_hObject), Text(record.m_strLockLocation));
    }
    WriteDashLine();
    WriteAllRecords();
    FinishReport();
}

void CLockAnalyser::ReportAgeWarning(CLockRecord& record, DWORD dwAge) {
    OpenDumpFile();
    WriteDashLine();
    WriteDump(" LOCK OBJECT AGE WARNING in Thread %s [%u] releasing object %s [%u] age %u %s\r\n",
              Text(record.m_strThreadName), unsigned(record.m_dwThreadId), Text(record.m_strObjectName),
              Number(record.m_hObject), unsigned(dwAge), Text(record.m_strLockLocation));
    WriteDashLine();
    FinishReport();
}

// The first line names the deleting thread, the second the record that still refers to the object;
// a count of 0 there means waiting, not holding. pszObjectName goes straight to %s and must not be
// null, so CheckDeletion passes an empty text instead.
void CLockAnalyser::ReportDeletionIssue(const char* pszObjectName, HANDLE hObject, CLockRecord& record) {
    OpenDumpFile();
    WriteDashLine();
    WriteDump(" LOCK DELETION ISSUE in Thread %s [%u] deleting object %s [%u]\r\n"
              " ==>Conflicting Record %s [%u] object %s [%u] count %u %s\r\n",
              Text(GetLockThreadName()), unsigned(::GetCurrentThreadId()), pszObjectName, Number(hObject),
              Text(record.m_strThreadName), unsigned(record.m_dwThreadId), Text(record.m_strObjectName),
              Number(record.m_hObject), unsigned(record.m_nLockCount), Text(record.m_strLockLocation));
    WriteDashLine();
    WriteAllRecords();
    FinishReport();
}

// Formats the whole text first and hands it over in one WriteFile call. Names belong in the
// arguments, not in pszFormat, because a percent sign in them would be read as a conversion.
void CLockAnalyser::WriteDump(const char* pszFormat, ...) {
    if (m_hDumpFile == INVALID_HANDLE_VALUE) return;  // the report is lost, the lock goes on
    CString strLine;
    va_list args;
    va_start(args, pszFormat);
    strLine.FormatV(pszFormat, args);
    va_end(args);
    DWORD dwWritten = 0;
    ::WriteFile(m_hDumpFile, strLine.GetString(), DWORD(strLine.GetLength()), &dwWritten, nullptr);
}

void CLockAnalyser::WriteDashLine() { WriteDump("%s", kDashLine); }

// Age runs from creation for a waiting record and from the first acquisition for a held one.
void CLockAnalyser::WriteRecordLine(const CLockRecord& record) {
    WriteDump(" Record: Thread %s [%u], object %s [%u] lock count %u age %u %s\r\n", Text(record.m_strThreadName),
              unsigned(record.m_dwThreadId), Text(record.m_strObjectName), Number(record.m_hObject),
              unsigned(record.m_nLockCount), unsigned(::GetTickCount() - record.m_dwTick),
              Text(record.m_strLockLocation));
}

// Threads come in bucket order, not by id or age. A thread whose list is empty leaves no line.
void CLockAnalyser::WriteAllRecords() {
    m_mapThreadRecords.ForEach([this](DWORD, CLockRecordList& records) {
        for (const auto& p : records) WriteRecordLine(*p);
        return true;
    });
    WriteDashLine();
}

// An object can appear without subordinates, since CheckPrecedence creates an entry for a held
// name even when it has nothing to add.
void CLockAnalyser::WritePrecedenceTable() {
    m_mapPrecedence.ForEach([this](const CString& strObject, CSubordinateList& subordinates) {
        WriteDump(" Precedence Record for object %s\r\n", Text(strObject));
        for (const CString& strSubordinate : subordinates) WriteDump("\tSubordinate object: %s\r\n", Text(strSubordinate));
        return true;
    });
    WriteDashLine();
}

// Also reached after a failed open, when there is nothing to flush and closing returns at once.
void CLockAnalyser::FinishReport() {
    if (m_hDumpFile != INVALID_HANDLE_VALUE) ::FlushFileBuffers(m_hDumpFile);
    CloseDumpFile();
}
