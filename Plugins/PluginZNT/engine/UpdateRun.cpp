#include "Plugins/PluginZNT/engine/UpdateRun.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "common/Log.h"

UpdaterSettings g_updaterSettings = {};

namespace {

const char kComponents[] = "Updater;QDB;CORE;BLST2";
const char kPlatforms[] = "kernel:i386;user:i386";
const char kIndexFile[] = "u0607g.xml";
const char kIndexName[] = "index";
constexpr HRESULT kNothingToUpdate = 10;

// The binding and the settings record are process-wide: one run at a time.
std::mutex g_runMutex;

// The texts the updater is given, alive for the whole run.
struct RunFolders {
    char szLibraryFolder[kUpdaterFolderBytes];
    char szInitFolder[kUpdaterFolderBytes];
    char szBasesFolder[kUpdaterFolderBytes];
    char szDownloadFolder[kUpdaterFolderBytes];
    std::string strTqrvFolder;
};

// Sets back every pointer into a run's or an interface's storage, however the run ends.
class CSettingsPointersReset {
public:
    CSettingsPointersReset() = default;
    CSettingsPointersReset(const CSettingsPointersReset&) = delete;
    CSettingsPointersReset& operator=(const CSettingsPointersReset&) = delete;
    ~CSettingsPointersReset() {
        g_updaterSettings.pszDownloadFolder = nullptr;
        g_updaterSettings.pszBasesFolder = nullptr;
        g_updaterSettings.pszTqrvFolder = nullptr;
        std::memset(&g_updaterSettings.proxy, 0, sizeof g_updaterSettings.proxy);
    }
};

bool CopyFolder(char (&buffer)[kUpdaterFolderBytes], const std::string& text) {
    if (text.size() >= kUpdaterFolderBytes) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// A folder text that does not fit is never cut: a shortened path would name another folder.
bool TakeFolders(const ZanthorDataScanningInterface& o, RunFolders& folders) {
    const std::string& engine = o.m_config.m_strEngineFolder;
    const std::string& bases = o.m_config.m_strBasesFolder;
    const std::string download = bases + "\\Temp";
    const std::string* tooLong = nullptr;
    if (!CopyFolder(folders.szLibraryFolder, engine) || !CopyFolder(folders.szInitFolder, engine))
        tooLong = &engine;
    else if (!CopyFolder(folders.szBasesFolder, bases))
        tooLong = &bases;
    else if (!CopyFolder(folders.szDownloadFolder, download))
        tooLong = &download;
    if (tooLong && theApp.m_bLogDatabaseUpdates)
        LogSessionPrintf(&o, LOG_EVENT, FALSE, "Folder name too long '%s' - update failed", tooLong->c_str());
    return !tooLong;
}

void FillSettings(const ZanthorDataScanningInterface& o, RunFolders& folders) {
    folders.strTqrvFolder = std::string(folders.szBasesFolder) + "\\TQRV";
    UpdaterSettings& s = g_updaterSettings;
    s.pszComponents = kComponents;
    s.bOption10 = 1;
    s.pszPlatforms = kPlatforms;
    s.pszIndexFile = kIndexFile;
    s.pszIndexName = kIndexName;
    s.dwOption40 = 0;
    s.pszDownloadFolder = folders.szDownloadFolder;
    s.pszBasesFolder = folders.szBasesFolder;
    s.pszTqrvFolder = folders.strTqrvFolder.c_str();
    s.dwOption58 = 0;
    s.bOption63 = 1;
    // The block's texts are the snapshot's own; the password reaches the updater only here.
    s.proxy = o.m_config.m_proxy.m_block;
    s.bOption7c = 1;
    s.bOption7d = 1;
    s.dwOption80 = 300;
    s.bOption84 = 0;
}

void RecordFailure(ZanthorDataScanningInterface& o, HRESULT hr, const char* pszOperation, const char* pszEvent) {
    CString message = ZanthorDataScanningInterface::HResultText(hr);
    o.m_config.m_lastError.Set(hr, pszOperation, message);
    if (theApp.m_bLogDatabaseUpdates) LogSessionPrintf(&o, LOG_EVENT, FALSE, pszEvent, message.GetString());
}

// Steps from the folders' creation to the checked Uninitialize, with the library bound.
void DriveUpdater(ZanthorDataScanningInterface& o, RunFolders& folders, DWORD& result) {
    if (theApp.m_bLogDebug)
        LogSessionPrintf(&o, LOG_TRACE, TRUE, "Creating directories for bases(%s) and downloads(%s)",
                         folders.szBasesFolder, folders.szDownloadFolder);
    ::CreateDirectoryA(folders.szBasesFolder, nullptr);
    ::CreateDirectoryA(folders.szDownloadFolder, nullptr);
    if (theApp.m_bLogDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "Initialize about to run\n");
    HRESULT hr = UpdInitializeEx(&g_updaterSettings, 0, UpdaterJournalCallback, folders.szInitFolder, 1);
    if (hr < 0) {
        if (theApp.m_bLogDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "Initialize failed - %x\n", unsigned(hr));
        RecordFailure(o, hr, "zqInitializeEx", "Unable to initialise update mechanism - update failed - %s");
        return;
    }
    hr = UpdSetLogCallback(UpdaterLogCallback);
    if (hr != 0) {
        if (theApp.m_bLogDebug)
            LogSessionPrintf(&o, LOG_TRACE, TRUE, "Setting updater log callback failed - %x\n", unsigned(hr));
        if (theApp.m_bLogDatabaseUpdates)
            LogSessionPrintf(&o, LOG_EVENT, FALSE, "Setting updater log callback failed - %x\n", unsigned(hr));
    }
    FillSettings(o, folders);
    if (theApp.m_bLogDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "Commencing update\n");
    hr = UpdDoDownload();
    if (hr == kNothingToUpdate) {
        result = DSA_OK;
        if (theApp.m_bLogDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "Nothing to update");
    } else if (hr == 0) {
        result = DSA_OK;
    } else {
        if (theApp.m_bLogDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "Update failed - %x\n", unsigned(hr));
        RecordFailure(o, hr, "zqDownload", "Unable to download antivirus database - update failed - %s");
    }
    if (theApp.m_bLogDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "Uninitialising Updater SDK");
    hr = UpdUninitialize();
    if (hr != 0 && theApp.m_bLogDatabaseUpdates)
        LogSessionPrintf(&o, LOG_EVENT, FALSE, "Uninitialising Updater SDK failed, result %08X", unsigned(hr));
}

DWORD UpdateOnce(ZanthorDataScanningInterface& o) {
    DWORD result = DSA_ERROR_FAILED;
    if (theApp.m_bLogDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "Update Process Starting\n");
    RunFolders folders;
    if (!TakeFolders(o, folders)) return result;
    if (theApp.m_bLogDebug)
        LogSessionPrintf(&o, LOG_TRACE, TRUE, "Loading update engine from (%s)", folders.szLibraryFolder);
    if (!LoadUpdaterLibrary(folders.szLibraryFolder)) {
        DWORD dwError = ::GetLastError();
        if (theApp.m_bLogDebug) LogSessionPrintf(&o, LOG_TRACE, TRUE, "Unable to load (%s)\n", folders.szLibraryFolder);
        if (theApp.m_bLogDatabaseUpdates)
            LogSessionPrintf(&o, LOG_EVENT, FALSE, "Unable to load '%s' - update failed (%d)", folders.szLibraryFolder,
                             int(dwError));
        return result;
    }
    try {
        DriveUpdater(o, folders, result);
    } catch (...) {
    }
    UpdUninitialize();
    UnloadUpdaterLibrary();
    return result;
}

struct ProgressRow {
    INT32 nCode;
    const char* pszMessage;
    const char* pszMark;
};

const ProgressRow kProgressRows[] = {
    {100, "Source selected", ""},   {101, "Admin kit source selected", ""},
    {103, "Downloading file", "[Busy]"}, {104, "File downloaded", ""},
    {105, "New file installed", ""}, {107, "File updated", "[Done]"},
    {110, "Starting update", ""},    {112, "Installing file", ""},
    {113, "Installing file", ""},    {116, "DNS name resolved", ""},
    {117, "", "[Failed]"},           {118, "Selecting files", "[Busy]"},
    {119, "", "[Failed]"},
};

constexpr int kJournalRefresh = 2;
constexpr int kJournalProgress = 3;
constexpr int kJournalCompletion = 4;
constexpr size_t kJournalTextBytes = 256;

void CopyText(char (&buffer)[kJournalTextBytes], const char* pszText) {
    std::snprintf(buffer, sizeof buffer, "%s", pszText ? pszText : "");
}

}  // namespace

DWORD RunBasesUpdate(ZanthorDataScanningInterface& o) {
    try {
        std::lock_guard<std::mutex> run(g_runMutex);
        CSettingsPointersReset reset;
        return UpdateOnce(o);
    } catch (...) {
        return DSA_ERROR_FAILED;
    }
}

int __cdecl UpdaterJournalCallback(int nType, const UpdaterJournalEvent* pEvent) {
    if (nType == kJournalRefresh) return 1;
    char message[kJournalTextBytes] = "";
    char file[kJournalTextBytes] = "";
    char mark[kJournalTextBytes] = "";
    // A report without its record carries nothing to log.
    if (pEvent && nType == kJournalProgress) {
        CopyText(file, pEvent->pszText);
        for (const ProgressRow& row : kProgressRows) {
            if (row.nCode != pEvent->nCode) continue;
            CopyText(message, row.pszMessage);
            CopyText(mark, row.pszMark);
            break;
        }
    } else if (pEvent && nType == kJournalCompletion) {
        if (pEvent->nCode == 0)
            CopyText(message, "Update completed successfully");
        else if (pEvent->nCode == 10 || pEvent->nCode == 20)
            CopyText(message, "Nothing to update");
        else
            std::snprintf(message, sizeof message, "Update returned error code : %d", int(pEvent->nCode));
        CopyText(mark, "[Done]");
    }
    if (!theApp.m_bLogDatabaseUpdates) return 0;
    try {
        CString line;
        if (*file)
            line.Format("%s : %s %s", message, file, mark);
        else if (*message || *mark)
            line.Format("%s %s", message, mark);
        if (!line.IsEmpty()) theApp.LogTargetLine(LOG_UPDATER, FALSE, line);
    } catch (...) {
    }
    return 0;
}

void __cdecl UpdaterLogCallback(const char*) {}
