#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "sdk/updater/UpdaterEntries.h"
#include "tests/platform/engine/TestFiles.h"
#include "tests/platform/updater/UpdaterLibrary.h"
#include "tests/support/TestPaths.h"

namespace {

const char* const kEntries[] = {
#define ZNT_UPDATER_NAME(name) #name,
    ZNT_UPDATER_ENTRIES(ZNT_UPDATER_NAME)
#undef ZNT_UPDATER_NAME
};

// The entries the plug-in calls; every other one answers E_NOTIMPL.
const std::set<std::string> kCalled = {"InitializeExA", "SetLogCallback", "DoDownload", "Uninitialize"};

}  // namespace

TEST(UpdaterExports, EveryEntryIsExportedByNameAndTheUncalledOnesAnswerNotImplemented) {
    CUpdaterLibrary library(UpdaterDllPath());
    ASSERT_NE(library.Module(), nullptr) << UpdaterDllPath();
    ASSERT_EQ(std::size(kEntries), 11u);
    for (const char* pszName : kEntries) {
        SCOPED_TRACE(pszName);
        FARPROC entry = library.Entry(pszName);
        ASSERT_NE(entry, nullptr);
        if (kCalled.count(pszName) == 0) {
            auto call = reinterpret_cast<LONG(__cdecl*)()>(reinterpret_cast<void*>(entry));
            EXPECT_EQ(call(), E_NOTIMPL);
        }
    }
}

TEST(UpdaterSession, InitializeRefusesANullRecordOrJournalCallback) {
    CUpdaterLibrary library(UpdaterDllPath());
    ASSERT_NE(library.Module(), nullptr);
    BYTE settings[kUpdSettingsRecordBytes] = {};
    EXPECT_LT(library.InitializeEx(nullptr, RecordJournal, "C:\\"), 0);
    EXPECT_LT(library.InitializeEx(settings, nullptr, "C:\\"), 0);
    // Neither refusal left a session behind.
    EXPECT_EQ(library.DoDownload(), E_UNEXPECTED);
    EXPECT_EQ(library.InitializeEx(settings, RecordJournal, nullptr), 0);
    EXPECT_EQ(library.SetLogCallback(RecordLog), 0);
    EXPECT_EQ(library.SetLogCallback(nullptr), 0);
}

TEST(UpdaterSession, DownloadWithoutASessionFailsAndReportsNothing) {
    CUpdaterLibrary library(UpdaterDllPath());
    ASSERT_NE(library.Module(), nullptr);
    ClearJournal();
    EXPECT_EQ(library.DoDownload(), E_UNEXPECTED);
    BYTE settings[kUpdSettingsRecordBytes] = {};
    ASSERT_EQ(library.InitializeEx(settings, RecordJournal, "C:\\"), 0);
    // The caller uninitialises twice at the end of a run; both succeed.
    EXPECT_EQ(library.Uninitialize(), 0);
    EXPECT_EQ(library.Uninitialize(), 0);
    EXPECT_EQ(library.DoDownload(), E_UNEXPECTED);
    EXPECT_TRUE(Journal().empty());
}

TEST(UpdaterStaging, StagedSettingsNameTheStagedUpdatesFolder) {
    CUpdaterLibrary library(UpdaterDllPath());
    ASSERT_NE(library.Module(), nullptr);
    CScratchFolder scratch;
    std::string bases = scratch.MakeFolder("Bases") + "\\", download = bases + "\\Temp";
    alignas(4) BYTE settings[kUpdSettingsRecordBytes] = {};
    const char* pszBases = bases.c_str();
    const char* pszDownload = download.c_str();
    std::memcpy(settings + kUpdBasesFolderOffset, &pszBases, sizeof(pszBases));
    std::memcpy(settings + kUpdDownloadFolderOffset, &pszDownload, sizeof(pszDownload));
    ClearJournal();
    ASSERT_EQ(library.InitializeEx(settings, RecordJournal, "C:\\"), 0);
    library.DoDownload();
    std::string updates = PathFromTest(ZNT_STAGED_UPDATES);
    ASSERT_GE(Journal().size(), 2u);
    // Found, or refused for holding no valid bases: either way the staged folder.
    EXPECT_EQ(Journal()[1].strText, updates);
}
