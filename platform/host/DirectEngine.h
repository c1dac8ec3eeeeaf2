// CDirectEngine: the engine library bound by the host itself, to measure its memory scan
// without the plug-in in between.
#pragma once

#include <windows.h>

#include <string>

#include "common/UniqueHandle.h"
#include "sdk/engine/EngineApi.h"

class CDirectEngine {
public:
    // Loads "znte8.dll" from the folder (with its trailing backslash) and binds the
    // initialise, memory scan and deinitialise entries; throws CHostError on failure.
    explicit CDirectEngine(const std::string& strEngineFolder);
    ~CDirectEngine();  // deinitialises an initialised engine before the library goes
    CDirectEngine(const CDirectEngine&) = delete;
    CDirectEngine& operator=(const CDirectEngine&) = delete;

    // The arguments the plug-in gives, heuristics off; the bases folder with its backslash.
    HRESULT Initialise(const std::string& strBasesFolder);
    // A synchronous scan: the engine fills the record before it returns.
    HRESULT ScanMemory(const BYTE* pData, DWORD cbData, DWORD dwFlags, EngineResultRecord* pResult);

private:
    template <class F>
    void Bind(F& pfn, const char* pszName);

    std::string m_strPath;
    CUniqueModule m_module;
    EngineInitialiseFn m_pfnInitialise = nullptr;
    EngineScanMemoryFn m_pfnScanMemory = nullptr;
    EngineDeinitialiseFn m_pfnDeinitialise = nullptr;
    bool m_bInitialised = false;
};
