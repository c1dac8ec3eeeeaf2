// Every place that takes the application lock: the name its traces give it, and the source
// position ("file" and line) that the lock analyser records for it.
#pragma once

struct LockPlace {
    const char* pszName;  // as in "Obtaining lock in <name>"
    const char* pszFile;
    unsigned nLine;
};

inline constexpr LockPlace kLockInterfaceAdd{"InterfaceAdd", "PluginZNT", 832};
inline constexpr LockPlace kLockRefresh{"Refresh", "PluginZNT", 641};
inline constexpr LockPlace kLockInterfaceRemoval{"destructor", "PluginZNTInterface", 176};
inline constexpr LockPlace kLockCheckStatus{"CheckStatus", "PluginZNTInterface", 636};
inline constexpr LockPlace kLockUserCheck{"user checking", "PluginZNTInterface", 339};
inline constexpr LockPlace kLockSourceSetup{"source setup", "PluginZNTInterface", 449};
inline constexpr LockPlace kLockUserListSetup{"user list setup", "PluginZNTInterface", 786};
inline constexpr LockPlace kLockConfigurationSetup{"configuration setup", "PluginZNTInterface", 853};
inline constexpr LockPlace kLockConfigurationRetrieval{"configuration retrieval", "PluginZNTInterface", 1014};
inline constexpr LockPlace kLockResponsePage{"response page", "PluginZNTInterface", 1143};
inline constexpr LockPlace kLockScanMemoryBarrier{"ScanMemory", "PluginZNTInterface", 1206};
inline constexpr LockPlace kLockScanFileBarrier{"ScanFile", "PluginZNTInterface", 1321};
inline constexpr LockPlace kLockStatusText{"status text", "PluginZNTInterface", 1660};
