#include "common/ModulePath.h"

#include <cstring>

HMODULE GetModuleFromAddress(const void* pAddress) {
    MEMORY_BASIC_INFORMATION info{};
    if (!::VirtualQuery(pAddress, &info, sizeof info)) return nullptr;
    return static_cast<HMODULE>(info.AllocationBase);
}

HMODULE GetThisModule() {
    static const char anchor = 0;
    return GetModuleFromAddress(&anchor);
}

bool GetModuleDirectory(char* pszBuffer, size_t cchBuffer) {
    char name[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(GetThisModule(), name, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    const char* slash = std::strrchr(name, '\\');
    if (!slash || slash[1] == 0) return false;
    size_t length = size_t(slash - name) + 1;
    if (length + 1 > cchBuffer) return false;
    std::memcpy(pszBuffer, name, length);
    pszBuffer[length] = 0;
    return true;
}
