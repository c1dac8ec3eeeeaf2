// Shared pieces of the Perform tests: scratch folders next to the test executable, the probe
// updater's controls, and a fixture that leaves the application object as it found it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ServiceTest.h"
#include "probe/ProbeUpdater.h"

class ZanthorDataScanningInterface;

// An empty folder "scratch\<name>\" next to the test executable, made anew.
std::string ScratchFolder(const char* pszName);
bool FolderExists(const std::string& path);
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& content);

// The probe updater in uprobe\, kept mapped for the whole test so that its script and its
// record of calls survive the plug-in's own loads and unloads.
class CProbeUpdater {
public:
    CProbeUpdater();
    ~CProbeUpdater();
    CProbeUpdater(const CProbeUpdater&) = delete;
    CProbeUpdater& operator=(const CProbeUpdater&) = delete;

    std::vector<ProbeUpdCall> Calls();
    std::vector<std::string> Entries();  // the names of the calls, in order
    std::vector<int> JournalResults();
    void SetJournal(const std::vector<ProbeJournalEvent>& events);

    static const std::string& Folder();  // uprobe\ next to the executable

    HMODULE m_hModule;
    ProbeUpdSetReturnFn SetReturn;
    ProbeUpdSetDelayFn SetDelay;

private:
    ProbeUpdResetFn m_pfnReset;
    ProbeUpdSetJournalFn m_pfnSetJournal;
    ProbeUpdCallsFn m_pfnCalls;
    ProbeUpdJournalResultsFn m_pfnJournalResults;
};

// The service fixture with database updates and Debug logged and the engine folders at the
// probe updater's; the tear-down releases the test's interfaces.
class PerformTest : public ServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new interface; the first one alive is the log target.
    ZanthorDataScanningInterface* NewInterface(DWORD dwClientAddress = 0x0A000001, const char* pszUser = "alice");

    std::vector<ZanthorDataScanningInterface*> objects;
};
