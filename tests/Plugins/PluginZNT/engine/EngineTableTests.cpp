#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "Plugins/PluginZNT/engine/EngineTable.h"
#include "Plugins/PluginZNT/engine/ScanJob.h"
#include "tests/support/StackProbe.h"

namespace {

const int kArgCounts[kEngineEntryCount] = {
#define ZNT_ENGINE_ENTRY(name, argc) argc,
#include "sdk/engine/EngineEntries.h"
};

void ExpectDefaults() {
    for (int i = 0; i < kEngineEntryCount; ++i) {
        HRESULT hr = S_OK;
        EXPECT_EQ(0, BytesLeftByCall(g_engineFunctions[i], kArgCounts[i], &hr)) << "entry " << i;
        EXPECT_EQ(E_NOTIMPL, hr) << "entry " << i;
    }
}

HMODULE ModuleOf(FARPROC pfn) {
    HMODULE hModule = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(pfn), &hModule);
    return hModule;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool IsBound() { return ModuleOf(g_engineFunctions[0]) == g_hEngineModule && g_hEngineModule; }

class EngineTable : public EngineTest {};

TEST_F(EngineTable, ArgumentCountsOfTheTable) {
    const struct {
        int position;
        int args;
    } samples[] = {{0, 7}, {2, 0}, {6, 9}, {8, 2}, {46, 11}, {50, 9}, {62, 4}, {64, 10}, {67, 2}, {75, 1}};
    for (const auto& s : samples) EXPECT_EQ(s.args, kArgCounts[s.position]) << s.position;
}

TEST_F(EngineTable, DefaultsBeforeBindingAndAfterUnbinding) {
    ExpectDefaults();
    EXPECT_EQ(nullptr, g_hEngineModule);

    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("probe").c_str()));
    for (int i = 0; i < kEngineEntryCount; ++i) EXPECT_EQ(g_hEngineModule, ModuleOf(g_engineFunctions[i])) << i;
    ASSERT_TRUE(UnloadEngineLibrary());
    ExpectDefaults();
}

TEST_F(EngineTable, AnEngineLackingOneExportIsNotKept) {
    std::string lacking = TestFolder("probe_lacking") + "znte8.dll";
    EXPECT_FALSE(LoadEngineLibraryA(TestFolder("probe_lacking").c_str()));
    EXPECT_EQ(0, g_nEngineRefs);
    EXPECT_EQ(nullptr, g_hEngineModule);
    EXPECT_EQ(nullptr, ::GetModuleHandleA(lacking.c_str()));  // freed again
    ExpectDefaults();

    // A bound table is reset whole by a failed binding.
    HMODULE hLacking = ::LoadLibraryA(lacking.c_str());
    ASSERT_TRUE(hLacking);
    ASSERT_TRUE(BindEngineExports(probe.m_hModule));
    EXPECT_EQ(probe.m_hModule, ModuleOf(g_engineFunctions[10]));
    EXPECT_FALSE(BindEngineExports(hLacking));
    ExpectDefaults();
    ::FreeLibrary(hLacking);
}

TEST_F(EngineTable, ReferenceCount) {
    EXPECT_FALSE(UnloadEngineLibrary());
    EXPECT_EQ(0, g_nEngineRefs);

    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("probe").c_str()));
    HMODULE hFirst = g_hEngineModule;
    // A second load only counts: the other folder is not looked at.
    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("bin").c_str()));
    EXPECT_EQ(2, g_nEngineRefs);
    EXPECT_EQ(hFirst, g_hEngineModule);
    EXPECT_EQ(nullptr, ::GetModuleHandleA((TestFolder("bin") + "znte8.dll").c_str()));

    EXPECT_TRUE(UnloadEngineLibrary());
    EXPECT_EQ(1, g_nEngineRefs);
    EXPECT_TRUE(IsBound());
    EXPECT_TRUE(UnloadEngineLibrary());
    EXPECT_EQ(0, g_nEngineRefs);
    EXPECT_EQ(nullptr, g_hEngineModule);
    ExpectDefaults();
    EXPECT_FALSE(UnloadEngineLibrary());
    EXPECT_EQ(0, g_nEngineRefs);
}

// A library that cannot be freed keeps its reference, and the table stays reset: no load may
// then count on an engine whose every entry is not implemented.
TEST_F(EngineTable, ALibraryThatCannotBeFreedFailsTheNextLoad) {
    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("probe").c_str()));
    HMODULE hLoaded = g_hEngineModule;
    static int notAModule;
    g_hEngineModule = reinterpret_cast<HMODULE>(&notAModule);  // FreeLibrary fails on it
    EXPECT_FALSE(UnloadEngineLibrary());
    EXPECT_EQ(1, g_nEngineRefs);
    ExpectDefaults();
    for (const char* folder : {"probe", "bin"}) {
        EXPECT_FALSE(LoadEngineLibraryA(TestFolder(folder).c_str())) << folder;
        EXPECT_EQ(1, g_nEngineRefs);
        ExpectDefaults();
    }
    // A later unload that frees the library ends the state; then loads work again.
    g_hEngineModule = hLoaded;
    EXPECT_TRUE(UnloadEngineLibrary());
    EXPECT_EQ(0, g_nEngineRefs);
    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("probe").c_str()));
    EXPECT_TRUE(IsBound());
    EXPECT_TRUE(UnloadEngineLibrary());
}

TEST_F(EngineTable, PathRules) {
    std::string folder = TestFolder("probe");
    std::string expected = folder + "znte8.dll";
    for (const std::string& given : {folder, folder.substr(0, folder.size() - 1)}) {
        ASSERT_TRUE(LoadEngineLibraryA(given.c_str())) << given;
        EXPECT_EQ(Wide(expected), ModulePath(g_hEngineModule)) << given;
        EXPECT_TRUE(UnloadEngineLibrary());
    }
    // Without a folder: the folder of the executable.
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        ASSERT_TRUE(LoadEngineLibraryA(none));
        EXPECT_EQ(Wide(TestExecutableFolder() + "znte8.dll"), ModulePath(g_hEngineModule));
        EXPECT_TRUE(UnloadEngineLibrary());
    }
    ASSERT_TRUE(LoadEngineLibrary(Wide(folder).c_str()));
    EXPECT_EQ(Wide(expected), ModulePath(g_hEngineModule));
    EXPECT_TRUE(UnloadEngineLibrary());

    // 250 characters, a backslash, "znte8.dll" and the terminator exceed 260: no load is tried,
    // so the last error stays; 249 characters fit, and the load of a missing file is tried.
    std::string base = TestExecutableFolder() + "missing";
    const DWORD kUntouched = 0x1234;
    ::SetLastError(kUntouched);
    EXPECT_FALSE(LoadEngineLibraryA((base + std::string(250 - base.size(), 'a')).c_str()));
    EXPECT_EQ(kUntouched, ::GetLastError());
    ::SetLastError(kUntouched);
    EXPECT_FALSE(LoadEngineLibraryA((base + std::string(249 - base.size(), 'a')).c_str()));
    EXPECT_NE(kUntouched, ::GetLastError());
    EXPECT_EQ(0, g_nEngineRefs);
}

TEST_F(EngineTable, TypedCallsReachTheirEntries) {
    ASSERT_TRUE(LoadEngineLibraryA(TestFolder("probe").c_str()));
    auto u = [](const void* p) { return DWORD(reinterpret_cast<UINT_PTR>(p)); };
    auto expectCall = [&](const char* entry, const std::vector<DWORD>& args) {
        ProbeCall call = probe.Last(entry);
        EXPECT_EQ(1, call.nCount) << entry;
        EXPECT_EQ(args, std::vector<DWORD>(call.args, call.args + args.size())) << entry;
    };
    DWORD version = 0, build = 0, request = 0;
    EngineBasesRecord record;
    ScanContext context;
    CScanResult result;
    const char* path = "C:\\file.bin";
    const char* bases = "C:\\Bases\\";
    const BYTE data[3] = {1, 2, 3};

    EXPECT_EQ(S_OK, ZntDeinitialize());
    expectCall("zntef03", {});
    ZntScanFile(path, 4, 0x63, 1, 0xFFFFFFFF, &context, &request, &result);
    expectCall("zntef05", {u(path), 4, 0x63, 1, 0xFFFFFFFF, u(&context), u(&request), u(&result)});
    ZntScanMemory(data, 3, 4, 0x2063, 1, 0xFFFFFFFF, &context, nullptr, &result);
    expectCall("zntef07", {u(data), 3, 4, 0x2063, 1, 0xFFFFFFFF, u(&context), 0, u(&result)});
    ZntGetVersion(&version, &build);
    expectCall("zntef11", {u(&version), u(&build)});
    ZntGetDatabasesInfo(&record);
    expectCall("zntef14", {u(&record)});
    ZntReleaseQuickScan();
    expectCall("zntef31", {});
    ZntCancel(77);
    expectCall("zntef32", {77});
    ZntAfterInitialise(1);
    expectCall("zntef38", {1});
    ZntInitialize(0, bases, 0x25, 1, 10, 0xFFFFFFFF, &ScanCallback, 0, 1);
    expectCall("zntef53", {0, u(bases), 0x25, 1, 10, 0xFFFFFFFF, DWORD(reinterpret_cast<UINT_PTR>(&ScanCallback)), 0, 1});
}

}  // namespace
