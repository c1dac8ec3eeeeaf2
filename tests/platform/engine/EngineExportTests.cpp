/*
 * Checks the engine's binary interface: the exported names, the stack clean-up of each entry, the
 * fixed version, and the errors given before initialisation. The entry table is generated from the
 * SDK's own list, so the tests follow that list. Each test loads its own engine and does not
 * initialise it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "tests/platform/engine/EngineLibrary.h"
#include "tests/support/StackProbe.h"

namespace {

struct CEntryInfo {
    const char* pszName;
    // Counted in 4-byte stack slots, which the export test turns into bytes.
    int nArgs;
};

// The included list expands the macro once per entry, giving each its name as a string and its
// argument count.
const CEntryInfo kEntries[] = {
#define ZNT_ENGINE_ENTRY(name, argc) {#name, argc},
#include "sdk/engine/EngineEntries.h"
};

// The entries the plug-in calls; every other one answers E_NOTIMPL.
const std::set<std::string> kMeaningful = {"zntef03", "zntef05", "zntef07", "zntef11", "zntef14",
                                           "zntef31", "zntef32", "zntef38", "zntef53"};

}  // namespace

TEST(EngineExports, EveryEntryIsExportedUndecoratedAndRemovesItsArguments) {
    CEngineLibrary engine;
    ASSERT_NE(engine.Module(), nullptr) << EngineDllPath();
    // Pins the size of the list, so that an entry added or dropped by accident shows up.
    ASSERT_EQ(std::size(kEntries), 76u);
    for (const CEntryInfo& info : kEntries) {
        SCOPED_TRACE(info.pszName);
        FARPROC entry = engine.Entry(info.pszName);
        ASSERT_NE(entry, nullptr);
        // The stdcall decoration appends the size of the arguments: nine of them would give
        // "zntef53@36". That form must not be exported.
        std::string decorated = std::string(info.pszName) + "@" + std::to_string(info.nArgs * 4);
        EXPECT_EQ(engine.Entry(decorated.c_str()), nullptr);
        HRESULT hr;
        EXPECT_EQ(BytesLeftByCall(entry, info.nArgs, &hr), 0);
        // The result of a meaningful entry depends on its arguments, so only its stack clean-up is
        // checked here.
        if (kMeaningful.count(info.pszName) == 0) {
            EXPECT_EQ(hr, E_NOTIMPL);
        }
    }
}

TEST(EngineExports, VersionIsFixedAndNeedsNoInitialisation) {
    CEngineLibrary engine;
    DWORD dwHigh = 0, dwLow = 0;
    ASSERT_EQ(engine.Version(&dwHigh, &dwLow), S_OK);
    // The shift binds tighter than the or, so major 2 and minor 3 would give 0x00020003.
    EXPECT_EQ(dwHigh, static_cast<DWORD>(kEngineVersionMajor) << 16 | kEngineVersionMinor);
    EXPECT_EQ(dwLow, static_cast<DWORD>(kEngineVersionBuild) << 16 | kEngineVersionRevision);
    EXPECT_EQ(engine.Version(nullptr, &dwLow), E_POINTER);
    EXPECT_EQ(engine.Version(&dwHigh, nullptr), E_POINTER);
}

TEST(EngineExports, CallsBeforeInitialisationFail) {
    CEngineLibrary engine;
    EngineResultRecord result{};
    DWORD hRequest = 0;
    EXPECT_EQ(engine.ScanMemory("x", 1, nullptr, nullptr, &result), E_UNEXPECTED);
    EXPECT_EQ(engine.ScanMemory("x", 1, nullptr, &hRequest, nullptr), E_UNEXPECTED);
    EXPECT_EQ(engine.ScanFile(TestBasesPath(), nullptr, nullptr, &result), E_UNEXPECTED);
    // A refused request hands out no handle.
    EXPECT_EQ(hRequest, 0u);
    EngineBasesRecord bases;
    // Starts nonzero, so the zero checked below must have been written by the failing call itself.
    std::memset(&bases, 0xCC, sizeof(bases));
    EXPECT_LT(engine.BasesInfo(&bases), 0);
    EXPECT_EQ(bases.nRecords, 0u);
    EXPECT_EQ(engine.BasesInfo(nullptr), E_POINTER);
    EXPECT_LT(engine.Deinitialise(), 0);
    EXPECT_EQ(engine.Cancel(1), E_INVALIDARG);
}
