#include "common/ModulePath.h"

#include <cstring>

#include "framework/WinApp.h"

HMODULE GetModuleFromAddress(const void* pAddress) {
    MEMORY_BASIC_INFORMATION info{};
    if (!::VirtualQuery(pAddress, &info, sizeof info)) return nullptr;
    return static_cast<HMODULE>(info.AllocationBase);
}

HMODULE GetThisModule() { return AfxGetInstanceHandle(); }

std::string GetModuleFolder(HMODULE hModule) {
    char name[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(hModule, name, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();  // a cut name would point elsewhere
    const char* slash = std::strrchr(name, '\\');
    if (!slash || slash[1] == 0) return std::string();
    return std::string(name, size_t(slash + 1 - name));
}

bool GetModuleDirectory(char* pszBuffer, size_t cchBuffer) {
    const std::string folder = GetModuleFolder(GetThisModule());
    if (folder.empty() || folder.size() + 1 > cchBuffer) return false;
    std::memcpy(pszBuffer, folder.c_str(), folder.size() + 1);
    return true;
}
