#include "Plugins/PluginZNT/engine/UpdaterBinding.h"

#include <string>

#include "common/LibraryRefs.h"

namespace {

const char kUpdaterFileName[] = "UpdSdk.dll";

// Entries are stored as FARPROC and called with their own signature; the detour through
// void (*)() says that the conversion is meant.
template <class To>
To EntryCast(FARPROC pfn) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(pfn));
}

std::string UpdaterPath(const char* pszFolder) {
    std::string path = pszFolder ? pszFolder : "";
    if (path.empty()) return kUpdaterFileName;
    if (path.back() == '\\') path.pop_back();
    return path + '\\' + kUpdaterFileName;
}

bool BindUpdaterEntries(HMODULE hModule) {
    UpdaterEntries found = {};
    bool bAll = true;
#define ZNT_UPDATER_LOOKUP(name)                             \
    found.pfn##name = ::GetProcAddress(hModule, #name);     \
    if (!found.pfn##name) bAll = false;
    ZNT_UPDATER_ENTRIES(ZNT_UPDATER_LOOKUP)
#undef ZNT_UPDATER_LOOKUP
    g_updaterEntries = bAll ? found : UpdaterEntries{};
    return bAll;
}

}  // namespace

HMODULE g_hUpdaterModule = nullptr;
int g_nUpdaterRefs = 0;
UpdaterEntries g_updaterEntries = {};

bool LoadUpdaterLibrary(const char* pszFolder) {
    // The entries are all bound or all null.
    const bool bBound = g_updaterEntries.pfnInitializeExA != nullptr;
    return AcquireLibrary(g_hUpdaterModule, g_nUpdaterRefs, bBound, [pszFolder]() -> HMODULE {
        std::string path = UpdaterPath(pszFolder);
        if (path.size() + 1 > MAX_PATH) {
            ::SetLastError(ERROR_PATH_NOT_FOUND);
            return nullptr;
        }
        // With a folder the library's own dependencies are looked for next to it.
        DWORD dwFlags = path.find('\\') == std::string::npos ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH;
        return ::LoadLibraryExA(path.c_str(), nullptr, dwFlags);
    }, BindUpdaterEntries);
}

bool UnloadUpdaterLibrary() {
    return ReleaseLibrary(g_hUpdaterModule, g_nUpdaterRefs, [] { g_updaterEntries = UpdaterEntries{}; });
}

HRESULT UpdInitializeEx(void* pSettings, int nSecond, UpdaterJournalFn pfnJournal, const char* pszFolder, int nFifth) {
    using Entry = LONG(__cdecl*)(void*, int, UpdaterJournalFn, const char*, int);
    FARPROC pfn = g_updaterEntries.pfnInitializeExA;
    return pfn ? EntryCast<Entry>(pfn)(pSettings, nSecond, pfnJournal, pszFolder, nFifth) : E_NOTIMPL;
}

HRESULT UpdSetLogCallback(UpdaterLogFn pfnLog) {
    using Entry = LONG(__cdecl*)(UpdaterLogFn);
    FARPROC pfn = g_updaterEntries.pfnSetLogCallback;
    return pfn ? EntryCast<Entry>(pfn)(pfnLog) : E_NOTIMPL;
}

HRESULT UpdDoDownload() {
    using Entry = LONG(__cdecl*)();
    FARPROC pfn = g_updaterEntries.pfnDoDownload;
    return pfn ? EntryCast<Entry>(pfn)() : E_NOTIMPL;
}

HRESULT UpdUninitialize() {
    using Entry = LONG(__cdecl*)();
    FARPROC pfn = g_updaterEntries.pfnUninitialize;
    return pfn ? EntryCast<Entry>(pfn)() : E_NOTIMPL;
}
