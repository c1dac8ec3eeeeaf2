#include "tests/platform/engine/EngineLibrary.h"

#include "tests/platform/engine/CallbackProbe.h"

namespace {

typedef HRESULT(WINAPI* InitialiseFn)(DWORD, const char*, DWORD, DWORD, DWORD, DWORD, EngineCallback, DWORD, DWORD);
typedef HRESULT(WINAPI* DeinitialiseFn)();
typedef HRESULT(WINAPI* VersionFn)(DWORD*, DWORD*);
typedef HRESULT(WINAPI* BasesInfoFn)(EngineBasesRecord*);
typedef HRESULT(WINAPI* ScanMemoryFn)(const void*, DWORD, DWORD, DWORD, DWORD, DWORD, void*, DWORD*,
                                      EngineResultRecord*);
typedef HRESULT(WINAPI* ScanFileFn)(const char*, DWORD, DWORD, DWORD, DWORD, void*, DWORD*, EngineResultRecord*);
typedef HRESULT(WINAPI* CancelFn)(DWORD);

}  // namespace

std::string EngineDllPath() { return ZNT_ENGINE_DLL; }
std::string TestBasesPath() { return ZNT_TEST_BASES; }
std::string DefaultBasesFolder() { return ZNT_DEFAULT_BASES_FOLDER; }

CEngineLibrary::CEngineLibrary() : m_hModule(LoadLibraryA(ZNT_ENGINE_DLL)) {}

CEngineLibrary::~CEngineLibrary() {
    if (!m_hModule) return;
    Deinitialise();
    FreeLibrary(m_hModule);
}

HRESULT CEngineLibrary::Initialise(const std::string& strFolder, DWORD dwFlags) {
    return Typed<InitialiseFn>("zntef53")(0, strFolder.c_str(), dwFlags, 1, 10, 0xFFFFFFFF, &RecordingCallback, 0, 1);
}

HRESULT CEngineLibrary::Deinitialise() { return Typed<DeinitialiseFn>("zntef03")(); }

HRESULT CEngineLibrary::Version(DWORD* pdwHigh, DWORD* pdwLow) { return Typed<VersionFn>("zntef11")(pdwHigh, pdwLow); }

HRESULT CEngineLibrary::BasesInfo(EngineBasesRecord* pRecord) { return Typed<BasesInfoFn>("zntef14")(pRecord); }

HRESULT CEngineLibrary::ScanMemory(const void* pData, DWORD cbData, void* pContext, DWORD* phRequest,
                                   EngineResultRecord* pResult, DWORD dwFlags) {
    return Typed<ScanMemoryFn>("zntef07")(pData, cbData, 4, dwFlags, 1, 0xFFFFFFFF, pContext, phRequest, pResult);
}

HRESULT CEngineLibrary::ScanFile(const std::string& strPath, void* pContext, DWORD* phRequest,
                                 EngineResultRecord* pResult, DWORD dwFlags) {
    return Typed<ScanFileFn>("zntef05")(strPath.c_str(), 4, dwFlags, 1, 0xFFFFFFFF, pContext, phRequest, pResult);
}

HRESULT CEngineLibrary::Cancel(DWORD hRequest) { return Typed<CancelFn>("zntef32")(hRequest); }
