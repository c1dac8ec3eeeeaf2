// Shared pieces of the engine tests: the engine folders next to the test executable, the
// probe engine's controls, and a fixture that leaves the application object as it found it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ServiceTest.h"
#include "probe/Probe.h"

// TestFolder names the folders next to the test executable: "probe" (the probe engine),
// "probe_lacking" (the probe without "zntef207"), "bin" (the stand-in engine, with the test
// bases in "bin\Bases").
// The file name of a loaded module.
std::wstring ModulePath(HMODULE hModule);

// The probe engine, kept mapped for the whole test so that its script survives the plug-in's
// own loads and unloads.
class CProbe {
public:
    CProbe();
    ~CProbe();
    CProbe(const CProbe&) = delete;
    CProbe& operator=(const CProbe&) = delete;

    ProbeCall Last(const char* pszEntry);
    // A scan that completes with the kind and name: the record filled and the callbacks sent.
    static ProbeScan Completing(LONG nKind, const char* pszName);

    HMODULE m_hModule;
    ProbeResetFn Reset;
    ProbeSetReturnFn SetReturn;
    ProbeLastCallFn LastCall;
    ProbeSetVersionFn SetVersion;
    ProbeSetBasesFn SetBases;
    ProbeSetScanFn SetScan;
    ProbeEventResultsFn EventResults;
    ProbeFireFn Fire;
};

// The service fixture with Debug off and the probe engine mapped; the tear-down unloads what
// a test loaded.
class EngineTest : public ServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the application's folders at a test folder and initialises the engine there.
    bool InitialiseFrom(const char* pszFolder);

    CProbe probe;
};
