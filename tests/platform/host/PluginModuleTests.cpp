#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "PeImports.h"
#include "HostRun.h"
#include "StagedFiles.h"
#include "framework/UniqueHandle.h"
#include "platform/host/PluginModule.h"
#include "tests/support/HandleCount.h"

namespace {

std::string StagedPlugin() { return StageFolder() + "PluginZNT.dll"; }

TEST(PluginExports, EachIsFoundByNameAndByItsNumber) {
    CPluginModule plugin(StagedPlugin());
    const struct {
        const char* pszName;
        WORD wNumber;
    } exports[] = {
        {"PlugFabricateInterface", 2}, {"PlugReleaseInterface", 3}, {"PlugStart", 4},       {"PlugStop", 5},
        {"PlugMode", 7},               {"PlugApiVersion", 8},       {"PlugDisplayName", 9}, {"PlugSupportsService", 10},
    };
    for (const auto& e : exports) {
        FARPROC byName = ::GetProcAddress(plugin.Handle(), e.pszName);
        EXPECT_NE(nullptr, byName) << e.pszName;
        EXPECT_EQ(byName, ::GetProcAddress(plugin.Handle(), MAKEINTRESOURCEA(e.wNumber))) << e.pszName;
    }
}

// Every test loads its own instance: the gate starts closed in a freshly loaded module.
TEST(PluginVersionGate, ClosedUntilTheHostTellsVersionTwoOrMore) {
    CPluginModule module(StagedPlugin());
    const PluginExports& plug = module.Exports();
    auto expectClosed = [&](const char* pszWhen) {
        EXPECT_STREQ("Invalid Veltrane Engine Version", plug.PlugDisplayName()) << pszWhen;
        EXPECT_FALSE(plug.PlugSupportsService(2)) << pszWhen;
        EXPECT_EQ(0, plug.PlugStart(0, 0)) << pszWhen;
        EXPECT_EQ(nullptr, plug.PlugFabricateInterface()) << pszWhen;
        EXPECT_EQ(0, plug.PlugReleaseInterface(nullptr)) << pszWhen;
        EXPECT_EQ(2, plug.PlugMode()) << pszWhen;
        EXPECT_EQ(1, plug.PlugStop()) << pszWhen;
    };
    expectClosed("before PlugApiVersion");
    EXPECT_EQ(2u, plug.PlugApiVersion(1));
    expectClosed("after PlugApiVersion(1)");

    EXPECT_EQ(2u, plug.PlugApiVersion(0xFFFFFFFF));  // compared unsigned: the gate opens
    EXPECT_STREQ("Zanthor AntiVirus 3.0.5 for Veltrane", plug.PlugDisplayName());
    for (int service : {2, 3, 5, 24, 27}) EXPECT_TRUE(plug.PlugSupportsService(service)) << service;
    for (int service : {4, 25, 26}) EXPECT_FALSE(plug.PlugSupportsService(service)) << service;
    EXPECT_EQ(1, plug.PlugReleaseInterface(nullptr));
    EXPECT_EQ(2, plug.PlugMode());
    EXPECT_EQ(1, plug.PlugStop());
}

// Each staged module must run on a bare Windows: it may import only what the system folder holds.
TEST(StagedModules, ImportOnlySystemLibraries) {
    char system[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryA(system, sizeof system), 0u);
    std::vector<std::string> checked;
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
        WIN32_FIND_DATAA found;
        HANDLE hFind = ::FindFirstFileA((folder + "*").c_str(), &found);
        if (hFind == INVALID_HANDLE_VALUE) return;
        do {
            std::string name = found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (name != "." && name != "..") walk(folder + name + "\\");
                continue;
            }
            std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
            if (_stricmp(ext.c_str(), ".dll") != 0 && _stricmp(ext.c_str(), ".exe") != 0) continue;
            std::optional<std::vector<std::string>> imports = ImportedModules(folder + name);
            ASSERT_TRUE(imports.has_value()) << folder + name;
            for (const std::string& dll : *imports)
                EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((std::string(system) + "\\" + dll).c_str()))
                    << folder + name << " imports " << dll;
            checked.push_back(folder.substr(StageFolder().size()) + name);
        } while (::FindNextFileA(hFind, &found));
        ::FindClose(hFind);
    };
    walk(StageFolder());
    for (const char* module : {"PluginZNT.dll", "veltrane-host.exe", "bin\\znte8.dll"})
        EXPECT_NE(checked.end(), std::find(checked.begin(), checked.end(), module)) << module << " was not staged";
}

// The check above can fail: the reader finds a staged module's real imports, and the
// compiler's shared runtime libraries are not in the system folder.
TEST(StagedModules, ImportCheckSeesTheTableAndKnowsNoCompilerRuntime) {
    std::optional<std::vector<std::string>> imports = ImportedModules(StageFolder() + "bin\\znte8.dll");
    ASSERT_TRUE(imports.has_value());
    bool bKernel = false;
    for (const std::string& dll : *imports) bKernel = bKernel || _stricmp(dll.c_str(), "KERNEL32.dll") == 0;
    EXPECT_TRUE(bKernel);
    char system[MAX_PATH];
    ::GetSystemDirectoryA(system, sizeof system);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((std::string(system) + "\\libwinpthread-1.dll").c_str()));
}

// One service start with the engine, a status job, a stop and the unload leave no handle of
// ours: no more than loading and freeing the plug-in and the engine library leave by
// themselves (the static thread library keeps two of its own at each load of a module).
TEST(PluginModuleCycles, ServiceCyclesLeaveNoHandleOfOurs) {
    constexpr int kCycles = 20;
    const std::string engine = StageFolder() + "bin\\znte8.dll";
    auto loadOnly = [&] {
        CPluginModule plugin(StagedPlugin());
        CUniqueModule library(::LoadLibraryA(engine.c_str()));
        ASSERT_TRUE(library);
    };
    auto serviceCycle = [&] {
        CPluginModule plugin(StagedPlugin());
        const PluginExports& plug = plugin.Exports();
        ASSERT_EQ(2u, plug.PlugApiVersion(2));
        ASSERT_EQ(1, plug.PlugStart(0, 0));
        IDataScanningInterface* p = plug.PlugFabricateInterface();
        ASSERT_NE(nullptr, p);
        char status[128] = "";
        EXPECT_EQ(DSA_OK, p->Perform(8, status, int(sizeof status)));  // the status text
        EXPECT_STREQ("Ready", status);  // the engine ran, with its workers and its watcher
        EXPECT_EQ(1, plug.PlugReleaseInterface(p));
        EXPECT_EQ(1, plug.PlugStop());
    };
    ResetRegistry();
    serviceCycle();  // the process's and Wine's handles of first use
    const DWORD dwStart = HandleCount();
    for (int i = 0; i < kCycles; ++i) loadOnly();
    const DWORD dwLoads = HandleCount();
    for (int i = 0; i < kCycles; ++i) serviceCycle();
    const DWORD dwCycles = HandleCount();
    ResetRegistry();
    EXPECT_LE(dwCycles - dwLoads, dwLoads - dwStart) << dwStart << " handles at the start";
}

}  // namespace
