// CPluginApp and theApp: the plug-in's application object with every setting, the engine
// state, the interface registry and the logging switches.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/LockPlaces.h"
#include "Plugins/PluginZNT/PluginNames.h"
#include "Plugins/PluginZNT/settings/PluginConfig.h"
#include "common/LockableWinApp.h"
#include "common/LogLabel.h"
#include "framework/DateTime.h"
#include "framework/UniqueHandle.h"
#include "sdk/host/HostRegistryKeys.h"

class ZanthorDataScanningInterface;
class CSettingsSnapshot;
class CSettingsPlan;

typedef HWND(WINAPI* HtmlHelpFunc)(HWND, LPCSTR, UINT, DWORD_PTR);

// The application object's plain state: the logging switches, the host and engine
// information, the help file's path, the virus lists and the log target. The compiler copies
// it whole, so a member added here is saved and restored with the rest.
struct CPluginAppState {
    int m_bSessionLoggingCapable = 0;
    int m_bLoggingEnabled = 1;
    int m_bLogRequestBlocked = 1;
    int m_bLogDatabaseUpdates = 1;
    int m_bLogConfigChanges = 1;
    int m_bLogDebug = 0;
    int m_bLogRequestAllowed = 0;
    int m_nAutoRefresh = 0;
    DWORD m_dwHostApiVersion = 0;
    std::string m_strStatus;
    std::string m_strHelpFile;
    int m_nEngines = 2;
    int m_nQueues = 0;
    BYTE m_bBasesFolderKnown = 0;
    std::string m_strEngineVersion = "Unknown";
    int m_nBasesRecords = 0;
    COleDateTime m_basesDate;
    std::vector<std::string> m_virusLists[8];
    ZanthorDataScanningInterface* m_pLogTarget = nullptr;
};

class CPluginApp : public CLockableWinApp, public CPluginAppState {
public:
    CPluginApp();
    ~CPluginApp() override;

    // Start-up and traces.
    bool OnStartup(bool bService, bool bFirstStart);
    // Lines labelled with the log target, with the label that LabelChanged published: the
    // engine's and the updater's callbacks write them too, so they take no lock. Never throw.
    void LogTrace(const char* pszFormat, ...) noexcept __attribute__((format(printf, 2, 3)));
    void LogTargetLine(int nLevel, BOOL bTrace, const char* pszText) noexcept;
    // Publishes the interface's client address and user when it is the log target; called
    // under the application lock whenever the target or its label changes.
    void LabelChanged(const ZanthorDataScanningInterface* pInterface) noexcept;

    // Engine life.
    void SetEngineState(int nState);
    int GetEngineState() const;
    bool IsEngineAvailable();
    void ComputeEngineFolders();
    HRESULT CallZntInitiase();
    bool InitialiseZanthor();
    void Refresh();
    bool UnloadEngine();
    bool Stop();

    // Interface registry.
    ZanthorDataScanningInterface* InterfaceAdd();
    bool InterfaceRemove(ZanthorDataScanningInterface* pInterface, bool bAlreadyDestroying);

    // Response templates.
    bool IsBuiltInResponse(const CResponseTemplate* pTemplate) const;
    // Puts the built-in templates in; with bReplaceExisting false only those whose code is missing.
    void LoadDefaultResponses(bool bReplaceExisting = true);
    void EnsureBuiltInResponses();

    // Settings persistence.
    // True when the registry holds saved user entries; otherwise new users are to be selected.
    bool LoadSettings();
    // A save in two steps, since the registry writes of long lists take seconds: the
    // snapshot under the application lock, then its writes, which need only m_saveMutex.
    // Saves reach the registry in the order of their snapshots; a snapshot that a later
    // one has overtaken is not written, so the registry ends with the latest state.
    // The snapshot becomes a plan of every registry write before the first one is made, so
    // that no allocation failure stops a save half-way.
    std::unique_ptr<CSettingsSnapshot> SnapshotSettings();
    std::unique_ptr<CSettingsPlan> PlanSettings(const CSettingsSnapshot& snapshot);
    void WriteSettings(const CSettingsSnapshot& snapshot);
    void WriteSettings(const CSettingsPlan& plan);
    void SaveSettings();  // both steps at once
    void SaveCustomResponses();

    // HTML help: the help file next to the module opened at the context, owned by the main
    // window. The help window, or null when the help control, its function or the module's
    // path cannot be found; each failed step is tried again on the next request.
    HWND ShowHelp(DWORD dwContext);
    // The help of a dialog by its template id (help data 0x20000 + id from F1, 0x10000 + id
    // from a command); ids without help show none.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
    // The help context of a page or dialog by its template id; 0 for one without help.
    static DWORD DialogHelpContext(DWORD dwDialogId);

    CPluginConfig m_config;
    // Outside the state block, which tests copy whole: the count of live interfaces, which
    // follows their objects; the label, the help control and the save order, which are
    // objects and handles that cannot be copied.
    int m_nInterfaces = 0;
    CLogLabel m_logTargetLabel;  // outlives the engine, which is unloaded by the destructor
    CUniqueModule m_hHtmlHelp;
    HtmlHelpFunc m_pfnHtmlHelp = nullptr;
    std::atomic<DWORD> m_nSnapshots{0};
    std::mutex m_saveMutex;  // orders the saves' registry writes; guards m_nSavedSequence
    DWORD m_nSavedSequence = 0;
};

extern CPluginApp theApp;

// A locked section of the application object: the "Obtaining lock in" and "Releasing
// lock in" traces (with Debug logging on) around the application lock, labelled with
// the interface concerned or with the log target. Work is done only while Locked().
class CAppLockSection {
public:
    enum LogTargetLabel { kLogTarget };

    CAppLockSection(const LockPlace& place, const ZanthorDataScanningInterface* pLabel);
    CAppLockSection(const LockPlace& place, LogTargetLabel);
    ~CAppLockSection();
    CAppLockSection(const CAppLockSection&) = delete;
    CAppLockSection& operator=(const CAppLockSection&) = delete;

    bool Locked() const { return m_bLocked; }
    // A second "Releasing lock in" trace with this place, written after the first.
    void SetFailureNote(const char* pszPlace) { m_pszFailureNote = pszPlace; }

private:
    void Enter();
    // "Obtaining lock in " or "Releasing lock in " with the place, while Debug is on.
    void Trace(const char* pszVerb, const char* pszPlace) const noexcept;

    const LockPlace& m_place;
    const ZanthorDataScanningInterface* m_pLabel;
    bool m_bTargetLabel;
    bool m_bLocked = false;
    const char* m_pszFailureNote = nullptr;
};
