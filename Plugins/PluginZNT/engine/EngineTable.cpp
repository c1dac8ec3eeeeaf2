#include "Plugins/PluginZNT/engine/EngineTable.h"

#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "common/LibraryRefs.h"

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
#include "sdk/engine/EngineEntries.h"
    kPositionCount
};
static_assert(kPositionCount == kEngineEntryCount, "one table entry per engine export");

const char* const kEntryNames[kEngineEntryCount] = {
#define ZNT_ENGINE_ENTRY(name, argc) #name,
#include "sdk/engine/EngineEntries.h"
};

constexpr size_t kArgCounts[kEngineEntryCount] = {
#define ZNT_ENGINE_ENTRY(name, argc) argc,
#include "sdk/engine/EngineEntries.h"
};

const FARPROC kDefaults[kEngineEntryCount] = {
#define ZNT_ENGINE_ENTRY(name, argc) ZNT_DEFAULT_ENTRY(argc),
#include "sdk/engine/EngineEntries.h"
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
#include "sdk/engine/EngineEntries.h"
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

namespace {

// The engine's path in the folder, or next to the host program; null when it is too long.
HMODULE LoadEngineModule(const wchar_t* pszFolder) {
    std::wstring path;
    if (pszFolder && *pszFolder) {
        path = pszFolder;
        if (path.back() != L'\\') path += L'\\';
    } else {
        wchar_t exe[MAX_PATH];
        DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return nullptr;
        path.assign(exe, n);
        path.erase(path.rfind(L'\\') + 1);
    }
    path += kEngineFileName;
    if (path.size() + 1 > MAX_PATH) return nullptr;
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

bool LoadEngineLibrary(const wchar_t* pszFolder) {
    return AcquireLibrary(g_hEngineModule, g_nEngineRefs, g_bEngineBound,
                          [pszFolder] { return LoadEngineModule(pszFolder); }, BindEngineExports);
}

bool UnloadEngineLibrary() { return ReleaseLibrary(g_hEngineModule, g_nEngineRefs, ResetEngineTable); }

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

HRESULT ZntGetDatabasesInfo(EngineBasesRecord* pRecord) { return CallEntry<kPos_zntef14>(pRecord); }

HRESULT ZntReleaseQuickScan() { return CallEntry<kPos_zntef31>(); }

HRESULT ZntCancel(DWORD dwRequest) { return CallEntry<kPos_zntef32>(dwRequest); }

HRESULT ZntAfterInitialise(DWORD dwOne) { return CallEntry<kPos_zntef38>(dwOne); }

HRESULT ZntInitialize(DWORD dw0, const char* pszBasesFolder, DWORD dwFlags, DWORD dw1, DWORD dw10, DWORD dwMinus1,
                      ScanCallbackFn pfnCallback, DWORD dw0b, DWORD dw1b) {
    return CallEntry<kPos_zntef53>(dw0, pszBasesFolder, dwFlags, dw1, dw10, dwMinus1, pfnCallback, dw0b, dw1b);
}
