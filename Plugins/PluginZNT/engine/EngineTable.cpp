#include "Plugins/PluginZNT/engine/EngineTable.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

namespace {

const wchar_t kEngineFileName[] = L"znte8.dll";

template <size_t>
using Arg = DWORD;

// Entries are stored as FARPROC and called with their own signature; the detour through
// void (*)() says that the conversion is meant (and keeps -Wcast-function-type quiet).
template <class To, class From>
To EntryCast(From pfn) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(pfn));
}

// One not-implemented entry per argument count: stdcall, so each removes its own arguments.
template <size_t N, class = std::make_index_sequence<N>>
struct CDefaultEntry;
template <size_t N, size_t... I>
struct CDefaultEntry<N, std::index_sequence<I...>> {
    static HRESULT WINAPI Call(Arg<I>...) { return E_NOTIMPL; }
};
// A cast, not a call, so that the tables are filled when the module is mapped.
#define ZNT_DEFAULT_ENTRY(argc) reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CDefaultEntry<argc>::Call))

// Positions in the table, named after the exports.
enum EntryPosition {
#define ZNT_ENGINE_ENTRY(name, argc) kPos_##name,
#include "Plugins/PluginZNT/engine/EngineEntries.h"
    kPositionCount
};
static_assert(kPositionCount == kEngineEntryCount, "one table entry per engine export");

const char* const kEntryNames[kEngineEntryCount] = {
#define ZNT_ENGINE_ENTRY(name, argc) #name,
#include "Plugins/PluginZNT/engine/EngineEntries.h"
};

constexpr size_t kArgCounts[kEngineEntryCount] = {
#define ZNT_ENGINE_ENTRY(name, argc) argc,
#include "Plugins/PluginZNT/engine/EngineEntries.h"
};

const FARPROC kDefaults[kEngineEntryCount] = {
#define ZNT_ENGINE_ENTRY(name, argc) ZNT_DEFAULT_ENTRY(argc),
#include "Plugins/PluginZNT/engine/EngineEntries.h"
};

// Every argument is a 32-bit value, so the argument count fixes the stdcall signature.
template <int Pos, class... Args>
HRESULT CallEntry(Args... args) {
    static_assert(sizeof...(Args) == kArgCounts[Pos], "arguments of the engine entry");
    using Entry = HRESULT(WINAPI*)(Args...);
    return EntryCast<Entry>(g_engineFunctions[Pos])(args...);
}

}  // namespace

FARPROC g_engineFunctions[kEngineEntryCount] = {
#define ZNT_ENGINE_ENTRY(name, argc) ZNT_DEFAULT_ENTRY(argc),
#include "Plugins/PluginZNT/engine/EngineEntries.h"
};
HMODULE g_hEngineModule = nullptr;
int g_nEngineRefs = 0;
bool g_bEngineBound = false;

void ResetEngineTable() {
    std::memcpy(g_engineFunctions, kDefaults, sizeof g_engineFunctions);
    g_bEngineBound = false;
}

bool BindEngineExports(HMODULE hModule) {
    FARPROC found[kEngineEntryCount];
    bool bAll = hModule != nullptr;
    for (int i = 0; hModule && i < kEngineEntryCount; ++i) {
        found[i] = ::GetProcAddress(hModule, kEntryNames[i]);
        if (!found[i]) bAll = false;
    }
    if (!bAll) {
        ResetEngineTable();
        return false;
    }
    std::memcpy(g_engineFunctions, found, sizeof g_engineFunctions);
    g_bEngineBound = true;
    return true;
}

bool LoadEngineLibraryA(const char* pszFolder) {
    if (!pszFolder || !*pszFolder) return LoadEngineLibrary(nullptr);
    if (std::strlen(pszFolder) + std::size(kEngineFileName) - 1 >= MAX_PATH) return false;
    wchar_t folder[MAX_PATH];
    if (::MultiByteToWideChar(CP_ACP, 0, pszFolder, -1, folder, MAX_PATH) == 0) return false;
    return LoadEngineLibrary(folder);
}

bool LoadEngineLibrary(const wchar_t* pszFolder) {
    if (g_nEngineRefs > 0) {
        // A library that could not be freed holds its last reference with the table reset:
        // counting one more would hand out an engine whose every entry is not implemented.
        if (!g_bEngineBound) {
            ::SetLastError(ERROR_DLL_INIT_FAILED);
            return false;
        }
        ++g_nEngineRefs;
        return true;
    }
    std::wstring path;
    if (pszFolder && *pszFolder) {
        path = pszFolder;
        if (path.back() != L'\\') path += L'\\';
    } else {
        wchar_t exe[MAX_PATH];
        DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return false;
        path.assign(exe, n);
        path.erase(path.rfind(L'\\') + 1);
    }
    path += kEngineFileName;
    if (path.size() + 1 > MAX_PATH) return false;
    HMODULE hModule = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hModule) return false;
    if (!BindEngineExports(hModule)) {
        DWORD dwError = ::GetLastError();  // the failed lookup, for the caller's report
        ::FreeLibrary(hModule);
        ::SetLastError(dwError);
        return false;
    }
    g_hEngineModule = hModule;
    g_nEngineRefs = 1;
    return true;
}

bool UnloadEngineLibrary() {
    if (g_nEngineRefs <= 0) return false;
    if (g_nEngineRefs == 1) {
        ResetEngineTable();
        // The module stays loaded, and so its reference stays counted until a later unload
        // frees it; loads fail meanwhile.
        if (!::FreeLibrary(g_hEngineModule)) return false;
        g_hEngineModule = nullptr;
    }
    --g_nEngineRefs;
    return true;
}

HRESULT ZntDeinitialize() { return CallEntry<kPos_zntef03>(); }

HRESULT ZntScanFile(const char* pszPath, DWORD dw4, DWORD dwFlags, DWORD dw1, DWORD dwMinus1, ScanContext* pContext,
                    DWORD* pRequest, CScanResult* pResult) {
    return CallEntry<kPos_zntef05>(pszPath, dw4, dwFlags, dw1, dwMinus1, pContext, pRequest, pResult);
}

HRESULT ZntScanMemory(const void* pData, DWORD cbData, DWORD dw4, DWORD dwFlags, DWORD dw1, DWORD dwMinus1,
                      ScanContext* pContext, DWORD* pRequest, CScanResult* pResult) {
    return CallEntry<kPos_zntef07>(pData, cbData, dw4, dwFlags, dw1, dwMinus1, pContext, pRequest, pResult);
}

HRESULT ZntGetVersion(DWORD* pdwVersion, DWORD* pdwBuild) { return CallEntry<kPos_zntef11>(pdwVersion, pdwBuild); }

HRESULT ZntGetDatabasesInfo(void* pRecord28) { return CallEntry<kPos_zntef14>(pRecord28); }

HRESULT ZntReleaseQuickScan() { return CallEntry<kPos_zntef31>(); }

HRESULT ZntCancel(DWORD dwRequest) { return CallEntry<kPos_zntef32>(dwRequest); }

HRESULT ZntAfterInitialise(DWORD dwOne) { return CallEntry<kPos_zntef38>(dwOne); }

HRESULT ZntInitialize(DWORD dw0, const char* pszBasesFolder, DWORD dwFlags, DWORD dw1, DWORD dw10, DWORD dwMinus1,
                      EngineCallback pfnCallback, DWORD dw0b, DWORD dw1b) {
    return CallEntry<kPos_zntef53>(dw0, pszBasesFolder, dwFlags, dw1, dw10, dwMinus1, pfnCallback, dw0b, dw1b);
}
