/*
 * Turns typed C++ calls into calls of the engine's numbered exports, filling in the arguments that
 * the tests do not vary. The constructor loads the library, each method looks its entry up by
 * name, and the destructor stops the engine before unloading it.
 */
#include "tests/platform/engine/EngineLibrary.h"

#include "tests/platform/engine/CallbackProbe.h"
#include "tests/support/TestPaths.h"

std::string EngineDllPath() { return PathFromTest(ZNT_ENGINE_DLL); }
std::string TestBasesPath() { return PathFromTest(ZNT_TEST_BASES); }
std::string DefaultBasesFolder() { return PathFromTest(ZNT_DEFAULT_BASES_FOLDER); }

// A failed load does not throw but leaves a null handle, so callers must check Module() first.
CEngineLibrary::CEngineLibrary() : m_hModule(LoadLibraryA(EngineDllPath().c_str())) {}

CEngineLibrary::~CEngineLibrary() {
    if (!m_hModule) return;
    // The result is ignored, as the engine may not be initialised at this point.
    Deinitialise();
    FreeLibrary(m_hModule);
}

HRESULT CEngineLibrary::Initialise(const std::string& strFolder, DWORD dwFlags) {
    return Typed<EngineInitialiseFn>("zntef53")(0, strFolder.c_str(), dwFlags, 1, 10, 0xFFFFFFFF, &RecordingCallback, 0, 1);
}

HRESULT CEngineLibrary::Deinitialise() { return Typed<EngineDeinitialiseFn>("zntef03")(); }

HRESULT CEngineLibrary::Version(DWORD* pdwHigh, DWORD* pdwLow) { return Typed<EngineVersionFn>("zntef11")(pdwHigh, pdwLow); }

HRESULT CEngineLibrary::BasesInfo(EngineBasesRecord* pRecord) { return Typed<EngineBasesInfoFn>("zntef14")(pRecord); }

HRESULT CEngineLibrary::ScanMemory(const void* pData, DWORD cbData, void* pContext, DWORD* phRequest,
                                   EngineResultRecord* pResult, DWORD dwFlags) {
    // The last two arguments choose the mode: a result record alone makes the call synchronous, a
    // handle alone queues a request, and both give a synchronous call that another thread can
    // cancel.
    return Typed<EngineScanMemoryFn>("zntef07")(pData, cbData, 4, dwFlags, 1, 0xFFFFFFFF, pContext, phRequest, pResult);
}

HRESULT CEngineLibrary::ScanFile(const std::string& strPath, void* pContext, DWORD* phRequest,
                                 EngineResultRecord* pResult, DWORD dwFlags) {
    return Typed<EngineScanFileFn>("zntef05")(strPath.c_str(), 4, dwFlags, 1, 0xFFFFFFFF, pContext, phRequest, pResult);
}

HRESULT CEngineLibrary::Cancel(DWORD hRequest) { return Typed<EngineCancelFn>("zntef32")(hRequest); }
