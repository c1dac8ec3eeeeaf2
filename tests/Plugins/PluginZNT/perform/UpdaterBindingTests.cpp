// The updater binding: the library's path, the reference count, the eleven required entries
// and the calls of the four the run uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PerformTestSupport.h"
#include "Plugins/PluginZNT/engine/UpdaterBinding.h"

namespace {

// The entry list macro expands to one pointer read per entry, so the result is a snapshot in the
// list's order. Loading or unloading afterwards does not change a vector already taken.
std::vector<FARPROC> EntryPointers() {
    return {
#define ZNT_TEST_POINTER(name) g_updaterEntries.pfn##name,
        ZNT_UPDATER_ENTRIES(ZNT_TEST_POINTER)
#undef ZNT_TEST_POINTER
    };
}

// Built from the same list macro as EntryPointers, so index i names the same entry in both
// vectors.
std::vector<std::string> EntryNames() {
    return {
#define ZNT_TEST_NAME(name) #name,
        ZNT_UPDATER_ENTRIES(ZNT_TEST_NAME)
#undef ZNT_TEST_NAME
    };
}

// One bound pointer is enough for false, so expecting false shows that some entry is bound, not
// that all are.
bool NoEntryBound() {
    for (FARPROC pfn : EntryPointers())
        if (pfn) return false;
    return true;
}

// Drops the last character whatever it is, so the folder must not be empty and must end in a
// backslash.
std::string WithoutBackslash(std::string folder) {
    folder.pop_back();
    return folder;
}

class UpdaterBindingTest : public ::testing::Test {
protected:
    // The binding's state is global. A test stopped by a failed ASSERT still gets here, and its
    // leftover references are released before the next test starts.
    void TearDown() override {
        while (g_nUpdaterRefs > 0) UnloadUpdaterLibrary();
        EXPECT_EQ(nullptr, g_hUpdaterModule);
    }
    // Destroyed after TearDown, so the binding has let go of the library before the probe goes
    // away.
    CProbeUpdater probe;
};

TEST_F(UpdaterBindingTest, BindsEveryEntryAndCountsReferences) {
    ASSERT_TRUE(LoadUpdaterLibrary(CProbeUpdater::Folder().c_str()));
    // Equal handles mean that the binding and the probe refer to one mapped copy of the library
    // with one set of globals.
    EXPECT_EQ(probe.m_hModule, g_hUpdaterModule);
    EXPECT_EQ(1, g_nUpdaterRefs);
    std::vector<std::string> names = EntryNames();
    std::vector<FARPROC> pointers = EntryPointers();
    // A fixed number catches an entry dropped from the list, which the loop below could not notice
    // because it follows the list.
    ASSERT_EQ(11u, names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(::GetProcAddress(probe.m_hModule, names[i].c_str()), pointers[i]) << names[i];

    // A second load only counts: even a folder without the library is not looked at.
    EXPECT_TRUE(LoadUpdaterLibrary("C:\\no such folder\\"));
    EXPECT_EQ(2, g_nUpdaterRefs);
    // Two loads need two unloads: going from 2 to 1 leaves the module and its entries in place,
    // going from 1 to 0 clears both.
    EXPECT_TRUE(UnloadUpdaterLibrary());
    EXPECT_EQ(1, g_nUpdaterRefs);
    EXPECT_EQ(probe.m_hModule, g_hUpdaterModule);
    EXPECT_FALSE(NoEntryBound());
    EXPECT_TRUE(UnloadUpdaterLibrary());
    EXPECT_EQ(0, g_nUpdaterRefs);
    EXPECT_EQ(nullptr, g_hUpdaterModule);
    EXPECT_TRUE(NoEntryBound());
    EXPECT_FALSE(UnloadUpdaterLibrary());
}

TEST_F(UpdaterBindingTest, FolderFormsOfThePath) {
    const std::string folder = CProbeUpdater::Folder();
    // The same folder with one, no and two trailing backslashes. Each round unloads again, as a
    // load on top of another would only raise the count and not try the path.
    for (const std::string& form : {folder, WithoutBackslash(folder), folder + "\\"}) {
        ::SetLastError(0);
        EXPECT_TRUE(LoadUpdaterLibrary(form.c_str())) << form << " error " << ::GetLastError();
        EXPECT_EQ(probe.m_hModule, g_hUpdaterModule) << form;
        EXPECT_TRUE(UnloadUpdaterLibrary());
    }
    // Without a folder the bare name is loaded: a copy lies next to the executable.
    EXPECT_TRUE(LoadUpdaterLibrary(nullptr));
    // Back to zero references, so that the empty string below goes through a real load as well.
    EXPECT_TRUE(UnloadUpdaterLibrary());
    EXPECT_TRUE(LoadUpdaterLibrary(""));
    EXPECT_TRUE(UnloadUpdaterLibrary());
}

TEST_F(UpdaterBindingTest, PathOfMoreThan260BytesIsRefused) {
    // Folders of 248 and 249 characters, each holding the library: the paths have 259 and
    // 260 characters, and only the first fits 260 bytes with its terminator.
    std::string root = ScratchFolder("long");
    // "\UpdSdk.dll" adds 11 characters: 248 + 11 = 259 and 249 + 11 = 260. The scratch folder's
    // own path must be shorter than 248, since the subtraction is unsigned.
    std::string fits = root + std::string(248 - root.size(), 'a');
    std::string over = root + std::string(249 - root.size(), 'b');
    for (const std::string& folder : {fits, over}) {
        ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << folder.size();
        ASSERT_TRUE(::CopyFileA((CProbeUpdater::Folder() + "UpdSdk.dll").c_str(), (folder + "\\UpdSdk.dll").c_str(),
                                FALSE));
    }
    EXPECT_TRUE(LoadUpdaterLibrary(fits.c_str())) << ::GetLastError();
    EXPECT_NE(nullptr, g_hUpdaterModule);
    EXPECT_TRUE(UnloadUpdaterLibrary());
    ::SetLastError(0);
    EXPECT_FALSE(LoadUpdaterLibrary(over.c_str()));
    // The last error was zeroed just before, so this code was set during the refused load.
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), ::GetLastError());
    EXPECT_EQ(nullptr, g_hUpdaterModule);
}

TEST_F(UpdaterBindingTest, LibraryLackingAnyEntryIsFreedAgain) {
    for (const std::string& name : EntryNames()) {
        std::string folder = TestFolder(("uprobe_lacking_" + name).c_str());
        std::string path = folder + "UpdSdk.dll";
        // Makes sure the library is there, so that the refusal below comes from the lacking export
        // and not from a missing file.
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(path.c_str())) << path;
        ::SetLastError(0);
        EXPECT_FALSE(LoadUpdaterLibrary(folder.c_str())) << name;
        // The error has to outlast the clean-up: it is read after the library has been let go.
        EXPECT_EQ(DWORD(ERROR_PROC_NOT_FOUND), ::GetLastError()) << name;
        EXPECT_EQ(nullptr, g_hUpdaterModule) << name;
        EXPECT_EQ(0, g_nUpdaterRefs) << name;
        EXPECT_TRUE(NoEntryBound()) << name;
        // Asks the loader itself whether the library is still mapped. The full path matters
        // because the probe's library has the same file name.
        EXPECT_EQ(nullptr, ::GetModuleHandleA(path.c_str())) << name;
    }
}

TEST_F(UpdaterBindingTest, CallsReachTheEntriesOrAnswerNotImplemented) {
    // With nothing loaded the wrappers answer by themselves, and the probe's empty call list below
    // confirms that no entry was reached.
    EXPECT_EQ(E_NOTIMPL, UpdInitializeEx(nullptr, 0, nullptr, nullptr, 0));
    EXPECT_EQ(E_NOTIMPL, UpdSetLogCallback(nullptr));
    EXPECT_EQ(E_NOTIMPL, UpdDoDownload());
    EXPECT_EQ(E_NOTIMPL, UpdUninitialize());
    EXPECT_TRUE(probe.Calls().empty());

    ASSERT_TRUE(LoadUpdaterLibrary(CProbeUpdater::Folder().c_str()));
    // Scripted under the export's name, which differs from the wrapper's. The four results differ
    // too, so a call that reached the wrong entry would show.
    probe.SetReturn("InitializeExA", 7);
    probe.SetReturn("SetLogCallback", -3);
    probe.SetReturn("DoDownload", 10);
    probe.SetReturn("Uninitialize", 0x12345678);
    // As long as the probe copies out of a record, so it must stay alive until Uninitialize. Its
    // zero bytes read as null text pointers, which DoDownload skips.
    BYTE record[164] = {};
    // Made-up addresses that are compared but not called: no journal reports are scripted, and the
    // probe just records the log callback.
    auto journal = reinterpret_cast<UpdaterJournalFn>(0x1357);
    auto log = reinterpret_cast<UpdaterLogFn>(0x2468);
    EXPECT_EQ(7, UpdInitializeEx(record, 11, journal, "C:\\engine\\", 22));
    EXPECT_EQ(-3, UpdSetLogCallback(log));
    EXPECT_EQ(10, UpdDoDownload());
    EXPECT_EQ(0x12345678, UpdUninitialize());
    std::vector<ProbeUpdCall> calls = probe.Calls();
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ((std::vector<std::string>{"InitializeExA", "SetLogCallback", "DoDownload", "Uninitialize"}),
              probe.Entries());
    // The probe keeps arguments as DWORDs, so pointers are compared by their low 32 bits.
    EXPECT_EQ(DWORD(reinterpret_cast<UINT_PTR>(record)), calls[0].args[0]);
    EXPECT_EQ(11u, calls[0].args[1]);
    EXPECT_EQ(0x1357u, calls[0].args[2]);
    EXPECT_EQ("C:\\engine\\", std::string(calls[0].szFolder));
    EXPECT_EQ(22u, calls[0].args[4]);
    EXPECT_EQ(0x2468u, calls[1].args[0]);
    EXPECT_TRUE(UnloadUpdaterLibrary());
    // After the last unload the wrapper answers E_NOTIMPL again instead of the scripted 10.
    EXPECT_EQ(E_NOTIMPL, UpdDoDownload());
}

}  // namespace
