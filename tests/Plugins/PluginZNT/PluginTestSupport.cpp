#include "PluginTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/ProtectedValue.h"
#include "Plugins/PluginZNT/settings/UserList.h"
#include "common/LockWrappers.h"
#include "common/Registry.h"

RecordingSink::RecordingSink() { g_pHostLogSink = this; }

RecordingSink::~RecordingSink() {
    if (g_pHostLogSink == this) g_pHostLogSink = nullptr;
}

int RecordingSink::Write(int nKind, int nLevel, const char* pszLine, const char* pszSource) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back({nLevel, pszLine});
    kinds.push_back(nKind);
    sources.push_back(pszSource);
    return 0;
}

std::vector<LoggedLine> RecordingSink::Lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

std::string LineBody(const std::string& line) {
    // The prefix is the date and the time (with any marker of the locale), each followed by a
    // blank; the client address after it holds no blank and ends at the first tab.
    size_t tab = line.find('\t');
    size_t blank = tab == std::string::npos ? tab : line.rfind(' ', tab);
    return blank == std::string::npos ? line : line.substr(blank + 1);
}

std::vector<std::string> RecordingSink::Bodies() {
    std::vector<std::string> bodies;
    for (const LoggedLine& l : Lines()) bodies.push_back(LineBody(l.line));
    return bodies;
}

bool RecordingSink::Contains(const std::string& text) {
    for (const LoggedLine& l : Lines())
        if (l.line.find(text) != std::string::npos) return true;
    return false;
}

void RecordingSink::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
    kinds.clear();
    sources.clear();
}

std::string ExpectedBody(const std::string& client, const std::string& user, bool trace, const std::string& text) {
    char thread[16];
    std::snprintf(thread, sizeof thread, "%010u", unsigned(::GetCurrentThreadId()));
    return client + "\t" + user + "\t" + thread + "\t" + (trace ? "Debug:\t" : "") + text;
}

void ClearPluginRegistry() {
    RegDeleteKeyTree(HKEY_LOCAL_MACHINE, kPluginKey);
    RegDeleteKeyTree(HKEY_LOCAL_MACHINE, kHostSettingsKey);
}

namespace {

void ExportKey(HKEY hRoot, const std::string& path, std::string& out) {
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(hRoot, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return;
    out += "[" + path.substr(std::string(kPluginKey).size()) + "]\n";
    std::map<std::string, std::string> values;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD cchName = sizeof name;
        BYTE data[4096];
        DWORD cbData = sizeof data;
        DWORD type = 0;
        if (::RegEnumValueA(hKey, i, name, &cchName, nullptr, &type, data, &cbData) != ERROR_SUCCESS) break;
        std::string line = std::to_string(type) + ":";
        if (std::string(name) == "Password" && type == REG_BINARY) {
            line += "sealed " + ReadProtectedString(hRoot, path.c_str(), name, "?");
        } else {
            for (DWORD b = 0; b < cbData; ++b) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02x", data[b]);
                line += hex;
            }
        }
        values[name] = line;
    }
    for (const auto& [name, line] : values) out += "\"" + name + "\"=" + line + "\n";
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD cchName = sizeof name;
        if (::RegEnumKeyExA(hKey, i, name, &cchName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.push_back(name);
    }
    ::RegCloseKey(hKey);
    std::sort(subkeys.begin(), subkeys.end());
    for (const std::string& sub : subkeys) ExportKey(hRoot, path + "\\" + sub, out);
}

}  // namespace

std::string PluginRegistryExport() {
    std::string out;
    ExportKey(HKEY_LOCAL_MACHINE, kPluginKey, out);
    return out;
}

CLockHolder::CLockHolder()
    : m_hHeld(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_hDone(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_dwOldTimeout(theApp.m_dwLockTimeout) {
    m_thread = std::thread([this] {
        bool locked = theApp.Lock();
        ::SetEvent(m_hHeld);
        ::WaitForSingleObject(m_hDone, INFINITE);
        if (locked) theApp.Unlock();
    });
    ::WaitForSingleObject(m_hHeld, INFINITE);
    theApp.m_dwLockTimeout = 20;
}

CLockHolder::~CLockHolder() {
    ::SetEvent(m_hDone);
    m_thread.join();
    theApp.m_dwLockTimeout = m_dwOldTimeout;
    ::CloseHandle(m_hHeld);
    ::CloseHandle(m_hDone);
}

void SetRichSettings() {
    CPluginConfig& c = theApp.m_config;
    const int actions[ACT_COUNT] = {3, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    std::copy(actions, actions + ACT_COUNT, c.m_actions);
    c.m_bScanPacked = 0;
    c.m_bScanArchives = 0;
    c.m_bScanEmailDatabase = 0;
    c.m_bScanEmailPlain = 0;
    c.m_bScanHeuristic = 1;
    c.m_bScanRedundant = 1;
    c.m_nHeuristicLevel = 0x8000;
    c.m_bApplyToAllUsers = 0;
    g_userList.Add("bob", "Bob B.", 0, 0, 0, 3);
    g_userList.Add("Staff", "The staff", 5, 5, 5, -7);
    g_userList.Find("Staff")->AddChild("alice", "", 0, 1, 0, 0);
    g_userList.Add("Zed", "", 0, 1, 0, 0);
    c.m_overrides = {{"http://trusted.example", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1},
                     {"text/plain", OVERRIDE_CONTENT_TYPE, COMPARE_STARTS_WITH, 0}};
    c.m_responses.m_map.clear();
    CResponseTemplate* infected = c.m_responses.GetTemplate(1);
    infected->m_name = "My infected";
    infected->SetTitle(0, "T0 ##VIRUS##");
    infected->SetBody(0, "B0\r\nline");
    infected->SetTitle(1, "T1");
    infected->SetBody(1, "<b>B1</b>");
    CResponseTemplate* denied = c.m_responses.GetTemplate(6);
    denied->m_name = "Denied";
    denied->SetBody(1, "<p>no</p>");
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLoggingEnabled = 0;
    theApp.m_bLogRequestBlocked = 0;
    theApp.m_bLogConfigChanges = 0;
    theApp.m_bLogDatabaseUpdates = 1;
    theApp.m_bLogDebug = 1;  // quiet: logging is off
    theApp.m_bLogRequestAllowed = 1;
    UpdaterProxyBlock& b = c.m_proxy.m_block;
    b.bUse = 1;
    b.bAutoDetect = 0;
    b.nPort = 8080;
    b.bBypassLocal = 1;
    b.bRequiresAuth = 1;
    b.bUseNtlm = 1;
    c.m_proxy.SetAddress("proxy.example");
    c.m_proxy.SetPassword("Pa55-w0rd!");
    c.m_proxy.SetLoginName("svc-update");
}

void ResetApplication() {
    CPluginConfig& c = theApp.m_config;
    for (int& a : c.m_actions) a = 0;
    c.m_actions[ACT_CLEANED] = ACTION_PASS;
    c.m_bScanSynchronous = 0;
    c.m_bScanPacked = c.m_bScanArchives = c.m_bScanEmailDatabase = c.m_bScanEmailPlain = 1;
    c.m_bScanHeuristic = c.m_bScanRedundant = 0;
    c.m_nHeuristicLevel = 0x2000;
    c.m_bApplyToAllUsers = 1;
    c.m_overrides.clear();
    c.m_responses.m_map.clear();
    theApp.LoadDefaultResponses();
    c.m_proxy = CUpdaterProxy();
    c.m_nEngineState = ENGINE_NONE;
    c.m_nConsoleEngineState = ENGINE_NONE;
    c.m_lastError = CLastError(CLastError::kNoFailure, "", "");
    c.m_bConsole = 0;
    c.m_bSelectNewUsers = 0;
    c.m_strEngineFolder.clear();
    c.m_strBasesFolder.clear();
    theApp.m_bSessionLoggingCapable = 0;
    theApp.m_bLoggingEnabled = 1;
    theApp.m_bLogRequestBlocked = theApp.m_bLogDatabaseUpdates = theApp.m_bLogConfigChanges = 1;
    theApp.m_bLogDebug = theApp.m_bLogRequestAllowed = 0;
    theApp.m_nAutoRefresh = 0;
    theApp.m_nEngines = 2;
    theApp.m_nQueues = 0;
    theApp.m_strStatus.clear();
    theApp.m_strEngineVersion = "Unknown";
    theApp.m_nBasesRecords = 0;
    theApp.m_basesDate = COleDateTime();
    g_userList.RemoveAll();
}
