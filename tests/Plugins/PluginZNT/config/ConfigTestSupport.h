// Shared pieces of the configuration exchange tests: a blob built byte by byte, interface
// objects that release themselves, and a fixture that leaves the application as it found it.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "PluginTestSupport.h"

// The expected bytes of a blob, element by element, in the wire encoding.
class CBlob {
public:
    CBlob& Dword(DWORD value);
    CBlob& Byte(BYTE value);
    CBlob& Text(const std::string& text);
    CBlob& Raw(const std::vector<BYTE>& bytes);
    CBlob& Append(const CBlob& other) { return Raw(other.bytes); }

    std::vector<BYTE> bytes;
};

// The blob's start: actions, scan options, heuristic level and the apply-to-all flag.
CBlob ScanHead(const std::vector<DWORD>& actions13, const std::vector<BYTE>& options6, DWORD heuristicLevel,
               BYTE applyToAll);

// A service's engine report (a load that failed, bases known) and its bytes.
void SetEngineReport();
CBlob EngineReportRows();

// The bytes of SetRichSettings.
CBlob RichSettingsRows();

struct InterfaceRelease {
    void operator()(ZanthorDataScanningInterface* p) const { p->Release(); }
};
using InterfacePtr = std::unique_ptr<ZanthorDataScanningInterface, InterfaceRelease>;

// A new interface object with the application's current settings as its snapshot.
InterfacePtr NewInterface();

// The blob of a sizing pass and a real pass into a buffer of exactly the returned size;
// fails the test when the two disagree or the pass writes outside the buffer.
std::vector<BYTE> FetchBlob(ZanthorDataScanningInterface* p);

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The application becomes the console or the service instance.
    static void BecomeConsole(bool bConsole);
};
