/*
 * Moves the plug-in's settings between the registry and the application object. Loading reads
 * value by value, with a default for what is missing. Saving goes in three stages: a snapshot
 * copies the live settings, a plan turns the copy into a list of registry steps, and the plan is
 * run under the save mutex. Snapshots carry rising sequence numbers, so an older one that arrives
 * late is dropped. The tables below drive both directions, which keeps value names the same for
 * reading and writing.
 */
#include <string>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/ProtectedValue.h"
#include "Plugins/PluginZNT/settings/SettingsPlan.h"
#include "Plugins/PluginZNT/settings/SettingsSnapshot.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "common/RegKeyEnum.h"
#include "common/Registry.h"
#include "sdk/engine/EngineApi.h"

namespace {

// A row added to the table is loaded and saved without further code. The default counts only when
// the value is missing from the registry. The name has to outlive the plan, as a literal does,
// because a plan step keeps just the pointer.
struct FlagValue {
    const char* name;
    BYTE CPluginConfig::*member;
    DWORD def;
};
const FlagValue kScanFlags[] = {
    {"ScanPacked", &CPluginConfig::m_bScanPacked, 1},
    {"ScanArchives", &CPluginConfig::m_bScanArchives, 1},
    {"ScanEmailDatabase", &CPluginConfig::m_bScanEmailDatabase, 1},
    {"ScanEmailPlain", &CPluginConfig::m_bScanEmailPlain, 1},
    {"ScanHeuristic", &CPluginConfig::m_bScanHeuristic, 0},
    {"ScanRedundant", &CPluginConfig::m_bScanRedundant, 0},
    {"ScanSynchronous", &CPluginConfig::m_bScanSynchronous, 1},
};

// The index picks the slot in m_actions, so the order of the rows is free but each index must lie
// within that array. With no value stored, HandleCleaned loads as 2 and the other actions as 0.
struct ActionValue {
    const char* name;
    int index;
    DWORD def;
};
const ActionValue kActions[] = {
    {"ViralHandling", ACT_MODE, 0},
    {"HandleNotScanned", ACT_NOT_SCANNED, 0},
    {"HandleUnexpectedFailure", ACT_UNEXPECTED_FAILURE, 0},
    {"HandleSuspicious", ACT_SUSPICIOUS, 0},
    {"HandleCleaned", ACT_CLEANED, 2},
    {"HandleInfected", ACT_INFECTED, 0},
    {"HandleUnknown", ACT_UNKNOWN, 0},
    {"HandleCorrupted", ACT_CORRUPTED, 0},
    {"HandlePasswordProtected", ACT_PASSWORD_PROTECTED, 0},
    {"HandleCancelled", ACT_CANCELLED, 0},
    {"HandleAccessDenied", ACT_ACCESS_DENIED, 0},
};

// Ties one bit of the Options value to one switch of the application. Request blocked and debug
// together are saved as 0x01 + 0x08 = 9; a bit without a row here is ignored on loading and gone
// after the next save.
struct LogBit {
    DWORD bit;
    int CPluginApp::*member;
};
const LogBit kLogBits[] = {
    {0x01, &CPluginApp::m_bLogRequestBlocked},  {0x02, &CPluginApp::m_bLogDatabaseUpdates},
    {0x04, &CPluginApp::m_bLogConfigChanges},   {0x08, &CPluginApp::m_bLogDebug},
    {0x10, &CPluginApp::m_bLogRequestAllowed},
};

// Has no default column: LoadProxy falls back on what the proxy block already holds.
struct ProxyFlag {
    const char* name;
    BYTE UpdaterProxyBlock::*member;
};
const ProxyFlag kProxyFlags[] = {
    {"Use", &UpdaterProxyBlock::bUse},
    {"AutoDetect", &UpdaterProxyBlock::bAutoDetect},
    {"BypassLocal", &UpdaterProxyBlock::bBypassLocal},
    {"RequiresAuth", &UpdaterProxyBlock::bRequiresAuth},
    {"UseNtlm", &UpdaterProxyBlock::bUseNtlm},
};

std::string KeyPath(const char* pszChild) { return std::string(kPluginKey) + "\\" + pszChild; }
std::string AccessRightsKey() { return KeyPath("AccessRights"); }
std::string OverridesKey() { return KeyPath("Custom Overrides"); }
std::string ResponsesKey() { return KeyPath("Custom Responses"); }
std::string LoggingKey() { return KeyPath("Logging"); }
std::string ProxyKey() { return KeyPath("UpdaterProxySettings"); }
std::string UpdateUrlListKey() { return KeyPath("Update URL List"); }

DWORD ReadDword(const std::string& key, const char* name, DWORD def) {
    return RegReadDWORD(kSettingsRoot, key.c_str(), name, def);
}
// Any nonzero number counts as set: a stored 5 loads as 1.
BYTE ReadFlag(const std::string& key, const char* name, DWORD def) { return ReadDword(key, name, def) ? 1 : 0; }
std::string ReadText(const std::string& key, const char* name, const std::string& def) {
    return RegReadString(kSettingsRoot, key.c_str(), name, def.c_str()).ToStdString();
}

// Callers count from 0, so the first override lies under Override0. The number only keeps the keys
// apart; loading enumerates whatever subkeys there are and does not read it.
std::string Numbered(const std::string& key, const char* pszPrefix, int n) {
    return key + "\\" + pszPrefix + std::to_string(n);
}

// A template's subkey. The key's name is only the place of storage (Descript holds the name),
// so a template whose name cannot have a key of its own gets a stand-in after its code: an
// empty name would write onto the list's own key, a backslash would nest a key that no load
// finds, and a name that the registry refuses (too long) or that an earlier template holds in
// another letter case would lose the template.
void PlanResponseKey(CSettingsPlan& plan, const CResponseTemplate& t) {
    std::string name = t.m_name.ToStdString();
    for (char& c : name)
        if (c == '\\') c = '/';
    plan.FreshKey(name.empty() ? std::string() : ResponsesKey() + "\\" + name,
                  ResponsesKey() + "\\(template " + std::to_string(t.m_id) + ")");
}

// Adds to the user list without clearing it. A name already in the list keeps its present entry,
// so of two subkeys with the same name the first one enumerated wins.
void LoadUserEntries() {
    CRegKeyEnum entries(kSettingsRoot, AccessRightsKey().c_str());
    for (const char* sub = entries.Next(); sub; sub = entries.Next()) {
        std::string key = AccessRightsKey() + "\\" + sub;
        BYTE bGroup = ReadFlag(key, "Group", 0);
        BYTE nState = ReadFlag(key, "State", 0);
        std::string name = ReadText(key, "Name", "");
        std::string description = ReadText(key, "Description", "");
        if (!g_userList.Find(name.c_str())) g_userList.Add(name.c_str(), description.c_str(), bGroup, nState, 0, 0);
    }
}

void LoadOverrides(std::list<COverride>& overrides) {
    overrides.clear();
    CRegKeyEnum entries(kSettingsRoot, OverridesKey().c_str());
    for (const char* sub = entries.Next(); sub; sub = entries.Next()) {
        std::string key = OverridesKey() + "\\" + sub;
        COverride o;
        o.m_strLocation = ReadText(key, "Location", "");
        o.m_nType = INT32(ReadDword(key, "Type", OVERRIDE_FILE_NAME));
        o.m_nComparison = INT32(ReadDword(key, "Comparison", COMPARE_ENDS_WITH));
        o.m_bEnabled = ReadFlag(key, "Enabled", 1);
        overrides.push_back(o);
    }
}

// Replaces the whole map. The code is both the map's key and the template's id, so of two subkeys
// with one code the later enumerated stays, and a subkey without a code lands under 0. HTML texts
// pass through the tag rule again here, which also strips document tags entered directly in the
// registry.
void LoadResponses(CResponseTemplateMap& responses) {
    responses.m_map.clear();
    CRegKeyEnum entries(kSettingsRoot, ResponsesKey().c_str());
    for (const char* sub = entries.Next(); sub; sub = entries.Next()) {
        std::string key = ResponsesKey() + "\\" + sub;
        UINT code = UINT(ReadDword(key, "Code", 0));
        CResponseTemplate t(code, ReadText(key, "Descript", "").c_str());
        t.SetTitle(0, ReadText(key, "Text Header", "").c_str());
        t.SetBody(0, ReadText(key, "Text Body", "").c_str());
        t.SetTitle(1, ReadText(key, "HTML Header", "").c_str());
        t.SetBody(1, ReadText(key, "HTML Body", "").c_str());
        responses.SetTemplate(code, t);
    }
}

// Each present setting serves as the default for its own value, so whatever is missing from the
// registry stays as it was.
void LoadProxy(CUpdaterProxy& proxy) {
    const std::string key = ProxyKey();
    for (const ProxyFlag& f : kProxyFlags) proxy.m_block.*f.member = ReadFlag(key, f.name, proxy.m_block.*f.member);
    proxy.SetAddress(ReadText(key, "Address", proxy.m_strAddress).c_str());
    proxy.m_block.nPort = INT32(ReadDword(key, "Port", DWORD(proxy.m_block.nPort)));
    proxy.SetLoginName(ReadText(key, "LoginName", proxy.m_strLoginName).c_str());
    // A password stored as plain text is accepted too, and the next full save writes it back
    // sealed. One that cannot be unsealed leaves the present password in place.
    proxy.SetPassword(ReadProtectedString(kSettingsRoot, key.c_str(), "Password", proxy.m_strPassword).c_str());
}

// The tree is deleted first because entries are numbered anew: going from three users to two would
// otherwise leave the old Receipient2 behind, and the next load would bring that user back.
void PlanUserEntries(CSettingsPlan& plan, const std::vector<SavedUserEntry>& users, BYTE bApplyToAllUsers) {
    plan.DeleteTree(AccessRightsKey());
    plan.Dword(AccessRightsKey(), "Apply to all users", bApplyToAllUsers);
    int n = 0;
    for (const SavedUserEntry& entry : users) {
        std::string key = Numbered(AccessRightsKey(), "Receipient", n++);
        plan.Dword(key, "Group", DWORD(entry.bGroup));
        plan.Dword(key, "State", DWORD(entry.nState));
        plan.Text(key, "Name", entry.strName);
        plan.Text(key, "Description", entry.strDescription);
    }
}

void PlanOverrides(CSettingsPlan& plan, const std::list<COverride>& overrides) {
    plan.DeleteTree(OverridesKey());
    int n = 0;
    for (const COverride& o : overrides) {
        std::string key = Numbered(OverridesKey(), "Override", n++);
        plan.Text(key, "Location", o.m_strLocation);
        plan.Dword(key, "Type", DWORD(o.m_nType));
        plan.Dword(key, "Comparison", DWORD(o.m_nComparison));
        plan.Dword(key, "Enabled", o.m_bEnabled);
    }
}

void PlanProxy(CSettingsPlan& plan, const CUpdaterProxy& proxy) {
    const std::string key = ProxyKey();
    for (const ProxyFlag& f : kProxyFlags) plan.Dword(key, f.name, proxy.m_block.*f.member);
    plan.Text(key, "Address", proxy.m_strAddress);
    plan.Dword(key, "Port", DWORD(proxy.m_block.nPort));
    plan.Text(key, "LoginName", proxy.m_strLoginName);
    plan.Sealed(key, "Password", proxy.m_strPassword);
}

void PlanResponses(CSettingsPlan& plan, const CResponseTemplateMap& responses) {
    plan.DeleteTree(ResponsesKey());
    for (const auto& [id, t] : responses.m_map) {
        PlanResponseKey(plan, t);
        plan.DwordInFreshKey("Code", t.m_id);
        plan.TextInFreshKey("Descript", t.m_name.ToStdString());
        // Without a substitution record the stored text comes back with its placeholders and
        // without the page wrapping. Passing a record would save one request's details into the
        // template.
        plan.TextInFreshKey("Text Header", t.FormatTitle(nullptr, 0).ToStdString());
        plan.TextInFreshKey("Text Body", t.FormatBody(nullptr, 0).ToStdString());
        plan.TextInFreshKey("HTML Header", t.FormatTitle(nullptr, 1).ToStdString());
        plan.TextInFreshKey("HTML Body", t.FormatBody(nullptr, 1).ToStdString());
    }
}

}  // namespace

// Returns true only when the access rights key was there at the start and the user list holds at
// least one user or group after loading. Besides reading, it deletes the update URL list from the
// registry.
bool CPluginApp::LoadSettings() {
    bool bAccessRights = RegKeyExists(kSettingsRoot, AccessRightsKey().c_str()) != 0;
    m_bSessionLoggingCapable = int(RegReadDWORD(kSettingsRoot, kHostSettingsKey, kSessionLoggingCapableValue, 0));

    const std::string plugin(kPluginKey);
    m_nAutoRefresh = int(ReadDword(plugin, "AutoRefresh", 1));
    m_nEngines = int(ReadDword(plugin, "Engines", 2));
    m_nQueues = int(ReadDword(plugin, "Queues", 0));
    for (const FlagValue& f : kScanFlags) m_config.*f.member = ReadFlag(plugin, f.name, f.def);
    m_config.m_nHeuristicLevel = int(ReadDword(plugin, "HeuristicLevel", kScanFlagHeuristicLow));
    for (const ActionValue& a : kActions) m_config.m_actions[a.index] = int(ReadDword(plugin, a.name, a.def));

    m_config.m_bApplyToAllUsers = ReadFlag(AccessRightsKey(), "Apply to all users", 1);
    LoadUserEntries();
    // A saved tree without entries holds no choice of the administrator's yet: new users
    // are then selected as on a first installation.
    bool bUserChoices = bAccessRights && g_userList.m_nUsers + g_userList.m_nGroups > 0;

    LoadOverrides(m_config.m_overrides);
    // A missing key leaves the map as it is, while an existing one, even without subkeys, empties
    // it before reading. The call for the built-in responses follows because this clearing would
    // drop templates put in earlier.
    if (RegKeyExists(kSettingsRoot, ResponsesKey().c_str())) LoadResponses(m_config.m_responses);
    EnsureBuiltInResponses();
    RegDeleteKeyTree(kSettingsRoot, UpdateUrlListKey().c_str());

    // The default 7 is 0x01 + 0x02 + 0x04: blocked requests, database updates and configuration
    // changes are logged, debug output and allowed requests are not.
    DWORD options = ReadDword(LoggingKey(), "Options", 7);
    m_bLoggingEnabled = int(ReadDword(LoggingKey(), "Enabled", 1));
    for (const LogBit& b : kLogBits) this->*b.member = (options & b.bit) ? 1 : 0;

    LoadProxy(m_config.m_proxy);
    return bUserChoices;
}

void CPluginApp::SaveSettings() { WriteSettings(*SnapshotSettings()); }

// Takes no lock itself. The caller has to keep the configuration, the user list and the counter
// from changing meanwhile, or the copy could mix two states.
std::unique_ptr<CSettingsSnapshot> CPluginApp::SnapshotSettings() {
    auto snapshot = std::make_unique<CSettingsSnapshot>();
    snapshot->m_config = m_config;
    snapshot->m_config.m_overrides = m_config.m_overrides;
    for (const auto& [name, entry] : g_userList.m_map)
        snapshot->m_users.push_back({entry->m_strName, entry->m_strDescription, entry->m_bGroup, entry->m_nState});
    snapshot->m_nEngines = m_nEngines;
    snapshot->m_nQueues = m_nQueues;
    snapshot->m_nLoggingEnabled = m_bLoggingEnabled;
    for (const LogBit& b : kLogBits)
        if (this->*b.member) snapshot->m_dwLogOptions |= b.bit;
    // Numbered in the same step as the copying, so the order of the numbers is the order of the
    // states they stand for; WriteSettings relies on this.
    snapshot->m_nSequence = ++m_nSnapshots;
    return snapshot;
}

// Works in memory alone. An allocation failure therefore throws before the first tree is deleted,
// and the registry keeps its previous settings. The steps hold copies of keys and texts, so the
// snapshot may go once the plan is made.
std::unique_ptr<CSettingsPlan> CPluginApp::PlanSettings(const CSettingsSnapshot& snapshot) {
    auto plan = std::make_unique<CSettingsPlan>();
    const CPluginConfig& config = snapshot.m_config;
    const std::string plugin(kPluginKey);
    plan->Dword(plugin, "Engines", DWORD(snapshot.m_nEngines));
    plan->Dword(plugin, "Queues", DWORD(snapshot.m_nQueues));
    for (const FlagValue& f : kScanFlags) plan->Dword(plugin, f.name, config.*f.member);
    plan->Dword(plugin, "HeuristicLevel", DWORD(config.m_nHeuristicLevel));
    for (const ActionValue& a : kActions) plan->Dword(plugin, a.name, DWORD(config.m_actions[a.index]));

    PlanUserEntries(*plan, snapshot.m_users, config.m_bApplyToAllUsers);
    PlanOverrides(*plan, config.m_overrides);
    plan->DeleteTree(UpdateUrlListKey());
    PlanResponses(*plan, config.m_responses);
    plan->Text(plugin, "EngineFolder", config.m_strEngineFolder);

    plan->Dword(LoggingKey(), "Options", snapshot.m_dwLogOptions);
    plan->Dword(LoggingKey(), "Enabled", DWORD(snapshot.m_nLoggingEnabled));

    PlanProxy(*plan, config.m_proxy);
    plan->m_nSequence = snapshot.m_nSequence;
    return plan;
}

void CPluginApp::WriteSettings(const CSettingsSnapshot& snapshot) { WriteSettings(*PlanSettings(snapshot)); }

// The mutex covers the comparison, the writes and the new number together, so two saves cannot mix
// their steps. Taking the difference as signed keeps the order right when the counter wraps: after
// 0xFFFFFFFF, number 1 gives 2 and is written, while 4 after 5 gives -1 and is dropped. Running
// the same plan twice gives 0 and writes once.
void CPluginApp::WriteSettings(const CSettingsPlan& plan) {
    std::lock_guard<std::mutex> order(m_saveMutex);
    // A later snapshot is already in the registry: writing this one would undo it.
    if (LONG(plan.m_nSequence - m_nSavedSequence) <= 0) return;
    plan.Run();
    m_nSavedSequence = plan.m_nSequence;
}

// Rewrites just the responses, from the live map, so the caller must keep that map unchanged while
// the plan is built. The plan is complete before the mutex is taken. It is run directly because it
// has no snapshot number, and WriteSettings would compare its 0 with the last one saved.
void CPluginApp::SaveCustomResponses() {
    CSettingsPlan plan;
    PlanResponses(plan, m_config.m_responses);
    std::lock_guard<std::mutex> order(m_saveMutex);
    plan.Run();
}
