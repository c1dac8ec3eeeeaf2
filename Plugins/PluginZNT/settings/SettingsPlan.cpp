#include "Plugins/PluginZNT/settings/SettingsPlan.h"

#include <cstdio>

#include "Plugins/PluginZNT/settings/ProtectedValue.h"
#include "common/Registry.h"
#include "framework/UniqueHandle.h"

namespace {

// A key path that a stand-in name can have; longer bases make no key.
constexpr size_t kKeyPathChars = 1024;

// Whether the key is made now. The list's key was emptied first, so a key that exists
// already (the registry compares names without letter case) belongs to an earlier item.
bool CreateFreshKey(const char* pszKey) {
    if (RegKeyExists(kSettingsRoot, pszKey)) return false;
    CUniqueKey created(RegOpenOrCreateKey(kSettingsRoot, pszKey, FALSE));
    return bool(created);
}

// Writes the made key's path into the buffer; false when the registry takes none.
bool MakeFreshKey(const std::string& preferred, const std::string& standInBase, char (&path)[kKeyPathChars]) {
    if (!preferred.empty() && preferred.size() < kKeyPathChars && CreateFreshKey(preferred.c_str())) {
        preferred.copy(path, preferred.size());
        path[preferred.size()] = 0;
        return true;
    }
    for (int n = 1;; ++n) {
        int cch = n == 1 ? std::snprintf(path, sizeof path, "%s", standInBase.c_str())
                         : std::snprintf(path, sizeof path, "%s %d", standInBase.c_str(), n);
        if (cch < 0 || size_t(cch) >= sizeof path) return false;
        if (CreateFreshKey(path)) return true;
        if (!RegKeyExists(kSettingsRoot, path)) return false;  // else an earlier item's real name
    }
}

}  // namespace

void CSettingsPlan::DeleteTree(const std::string& key) { m_steps.push_back({DELETE_TREE, false, key, nullptr, 0, {}}); }

void CSettingsPlan::Dword(const std::string& key, const char* pszName, DWORD dwValue) {
    m_steps.push_back({DWORD_VALUE, false, key, pszName, dwValue, {}});
}

void CSettingsPlan::Text(const std::string& key, const char* pszName, const std::string& text) {
    m_steps.push_back({TEXT_VALUE, false, key, pszName, 0, text});
}

void CSettingsPlan::Sealed(const std::string& key, const char* pszName, const std::string& text) {
    m_steps.push_back({SEALED_VALUE, false, key, pszName, 0, text});
}

void CSettingsPlan::FreshKey(const std::string& preferred, const std::string& standInBase) {
    m_steps.push_back({FRESH_KEY, false, preferred, nullptr, 0, standInBase});
}

void CSettingsPlan::DwordInFreshKey(const char* pszName, DWORD dwValue) {
    m_steps.push_back({DWORD_VALUE, true, {}, pszName, dwValue, {}});
}

void CSettingsPlan::TextInFreshKey(const char* pszName, const std::string& text) {
    m_steps.push_back({TEXT_VALUE, true, {}, pszName, 0, text});
}

void CSettingsPlan::Run() const noexcept {
    char freshKey[kKeyPathChars] = "";
    bool bFreshKey = false;
    for (const Step& step : m_steps) {
        if (step.bInFreshKey && !bFreshKey) continue;
        const char* key = step.bInFreshKey ? freshKey : step.key.c_str();
        switch (step.kind) {
            case DELETE_TREE:
                RegDeleteKeyTree(kSettingsRoot, key);
                break;
            case DWORD_VALUE:
                RegWriteDWORD(kSettingsRoot, key, step.pszName, step.dwValue);
                break;
            case TEXT_VALUE:
                RegWriteString(kSettingsRoot, key, step.pszName, step.text.c_str());
                break;
            case SEALED_VALUE:
                WriteProtectedString(kSettingsRoot, key, step.pszName, step.text);
                break;
            case FRESH_KEY:
                bFreshKey = MakeFreshKey(step.key, step.text, freshKey);
                break;
        }
    }
}
