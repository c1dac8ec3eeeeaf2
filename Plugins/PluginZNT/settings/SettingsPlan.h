// CSettingsPlan: the registry writes of one settings save, built whole before the first write
// so that running them allocates nothing and no allocation failure can stop a save half-way.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The root of the service's settings, where the plan writes and the settings are read.
inline const HKEY kSettingsRoot = HKEY_LOCAL_MACHINE;

class CSettingsPlan {
public:
    void DeleteTree(const std::string& key);
    void Dword(const std::string& key, const char* pszName, DWORD dwValue);
    void Text(const std::string& key, const char* pszName, const std::string& text);
    // Stored sealed (see ProtectedValue.h).
    void Sealed(const std::string& key, const char* pszName, const std::string& text);
    // A fresh key for one list item: the preferred path when it is not empty and no key has it
    // yet, else the first stand-in ("<base>", then "<base> 2", ...) that does not exist. The
    // InFreshKey steps after it write into that key, or are skipped when none could be made.
    void FreshKey(const std::string& preferred, const std::string& standInBase);
    void DwordInFreshKey(const char* pszName, DWORD dwValue);
    void TextInFreshKey(const char* pszName, const std::string& text);

    // The writes in the order they were planned.
    void Run() const noexcept;

    DWORD m_nSequence = 0;  // of the snapshot the plan was made from

private:
    enum Kind { DELETE_TREE, DWORD_VALUE, TEXT_VALUE, SEALED_VALUE, FRESH_KEY };
    struct Step {
        Kind kind;
        bool bInFreshKey;
        std::string key;  // FRESH_KEY: the preferred path
        const char* pszName;
        DWORD dwValue;
        std::string text;  // FRESH_KEY: the stand-in base
    };

    std::vector<Step> m_steps;
};
