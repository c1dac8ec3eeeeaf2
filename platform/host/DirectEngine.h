// CDirectEngine: the memory scan of the engine library that the plug-in has loaded and
// initialised, called by the host itself to measure it without the plug-in in between.
#pragma once

#include <windows.h>

#include <string>

#include "framework/UniqueHandle.h"
#include "sdk/engine/EngineApi.h"

class CDirectEngine {
public:
    // Loads "znte8.dll" from the folder (with its trailing backslash), which gives the
    // plug-in's own module, and binds the memory scan; throws CHostError on failure.
    explicit CDirectEngine(const std::string& strEngineFolder);
    CDirectEngine(const CDirectEngine&) = delete;
    CDirectEngine& operator=(const CDirectEngine&) = delete;

    // A synchronous scan: the engine fills the record before it returns.
    HRESULT ScanMemory(const BYTE* pData, DWORD cbData, DWORD dwFlags, EngineResultRecord* pResult);

private:
    std::string m_strPath;
    CUniqueModule m_module;
    EngineScanMemoryFn m_pfnScanMemory = nullptr;
};
