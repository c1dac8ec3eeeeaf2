// Shared pieces of the quick-scan tests: the console instance with an engine from a test
// folder, and a window that collects the worker's progress records.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "Plugins/PluginZNT/console/FileScanThread.h"

// One progress record as the worker posted it.
struct ScanRecord {
    int nType;
    int nItemKind;
    std::string strName;
    float fPercent;
    int nResultKind;
    std::string strResultName;
    CFileFacts facts;
};

// A message-only window of the test's thread that takes the worker's records.
class CRecordCollector {
public:
    CRecordCollector();
    ~CRecordCollector();
    CRecordCollector(const CRecordCollector&) = delete;
    CRecordCollector& operator=(const CRecordCollector&) = delete;

    HWND Window() const { return m_hWnd; }
    // Pumps this thread's messages until the finished record came (false after limitMs);
    // onRecord sees each record as it arrives. Each record is released here as it comes.
    bool CollectUntilFinished(const std::function<void(const ScanRecord&)>& onRecord = nullptr,
                              DWORD limitMs = 20000);

    std::vector<ScanRecord> records;

private:
    HWND m_hWnd;
};

// The console instance with no engine; the tear-down unloads what a test loaded.
class QuickScanTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Initialises the console's engine from the test folder ("probe" or "bin").
    bool InitialiseConsoleEngine(const char* pszFolder);
};

// Runs a worker on the target to its end; records in the collector. False when the finished
// record did not come or the thread did not end.
bool RunWorker(CFileScanThread& worker, CRecordCollector& collector,
               const std::function<void(const ScanRecord&)>& onRecord = nullptr);

// The entries of a folder (not "." or "..") in the order the file finder gives them.
std::vector<std::string> EntriesOf(const std::string& folder);
