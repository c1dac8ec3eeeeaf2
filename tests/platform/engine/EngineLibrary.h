// The engine library under test, loaded from the build's engine folder, with typed entries.
#pragma once

#include <windows.h>

#include <string>

#include "sdk/engine/EngineApi.h"

class CEngineLibrary {
public:
    CEngineLibrary();
    // Deinitialises first: the library's threads must end before it is unloaded.
    ~CEngineLibrary();
    CEngineLibrary(const CEngineLibrary&) = delete;
    CEngineLibrary& operator=(const CEngineLibrary&) = delete;

    HMODULE Module() const { return m_hModule; }
    FARPROC Entry(const char* pszName) const { return GetProcAddress(m_hModule, pszName); }

    // With the test callback of CallbackProbe.h.
    HRESULT Initialise(const std::string& strFolder, DWORD dwFlags = 0x05);
    HRESULT Deinitialise();
    HRESULT Version(DWORD* pdwHigh, DWORD* pdwLow);
    HRESULT BasesInfo(EngineBasesRecord* pRecord);
    // The scan flags the plug-in passes by default, the archives flag (0x02) among them.
    static constexpr DWORD kPluginScanFlags = 0x63;

    HRESULT ScanMemory(const void* pData, DWORD cbData, void* pContext, DWORD* phRequest, EngineResultRecord* pResult,
                       DWORD dwFlags = kPluginScanFlags);
    HRESULT ScanFile(const std::string& strPath, void* pContext, DWORD* phRequest, EngineResultRecord* pResult,
                     DWORD dwFlags = kPluginScanFlags);
    HRESULT Cancel(DWORD hRequest);

private:
    template <class Fn>
    Fn Typed(const char* pszName) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(Entry(pszName)));
    }

    HMODULE m_hModule;
};

// Full paths of what the build staged, found from the test executable.
std::string EngineDllPath();
std::string TestBasesPath();
std::string DefaultBasesFolder();
