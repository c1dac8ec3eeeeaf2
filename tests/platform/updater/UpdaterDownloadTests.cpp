#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/platform/updater/UpdaterFixture.h"

namespace {

// The file's identity on its volume: equal before and after a rename, new for a copy.
std::optional<ULONGLONG> FileIndex(const std::string& strPath) {
    HANDLE hFile = CreateFileA(strPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    BOOL bOk = GetFileInformationByHandle(hFile, &info);
    CloseHandle(hFile);
    if (!bOk) return std::nullopt;
    return static_cast<ULONGLONG>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
}

std::vector<CJournalEntry> InstallSteps(const std::string& strName, LONG nFinalCode) {
    return {ProgressEntry(kUpdDownloading, strName), ProgressEntry(kUpdDownloaded, strName),
            ProgressEntry(kUpdInstalling, strName), ProgressEntry(nFinalCode, strName)};
}

}  // namespace

TEST_F(UpdaterTest, InstallsNewerAndNewFilesAndReportsEveryStep) {
    WriteText(BasesFile("main.znb"), BasesOfVersion(1));
    WriteText(SourceFile("main.znb"), BasesOfVersion(2));
    WriteText(SourceFile("extra.znb"), BasesOfVersion(1));

    ASSERT_EQ(Download(), 0);

    std::vector<CJournalEntry> expected = {ProgressEntry(kUpdStarting), ProgressEntry(kUpdSourceSelected, m_strSource),
                                           ProgressEntry(kUpdSelecting)};
    for (const CJournalEntry& step : InstallSteps("extra.znb", kUpdNewFile)) expected.push_back(step);
    for (const CJournalEntry& step : InstallSteps("main.znb", kUpdFileUpdated)) expected.push_back(step);
    expected.push_back(CompletionEntry(0));
    EXPECT_EQ(Journal(), expected);
    EXPECT_EQ(ReadTextFile(BasesFile("main.znb")), BasesOfVersion(2));
    EXPECT_EQ(ReadTextFile(BasesFile("extra.znb")), BasesOfVersion(1));
    EXPECT_FALSE(FileExists(DownloadFile("main.znb")));
    EXPECT_FALSE(FileExists(DownloadFile("extra.znb")));
    EXPECT_FALSE(LogTexts().empty());
}

TEST_F(UpdaterTest, InstalledBasesThatAreNewestLeaveNothingToUpdate) {
    // An absolute source folder this time.
    WriteText(SettingsFile(), "[UpdSdk]\nsource = " + m_strSource + "\n");
    WriteText(BasesFile("main.znb"), BasesOfVersion(3));
    WriteText(BasesFile("other.znb"), BasesOfVersion(2));
    WriteText(SourceFile("main.znb"), BasesOfVersion(3));
    WriteText(SourceFile("other.znb"), BasesOfVersion(1));

    EXPECT_EQ(Download(), kUpdNothingToUpdate);

    std::vector<CJournalEntry> expected = {ProgressEntry(kUpdStarting), ProgressEntry(kUpdSourceSelected, m_strSource),
                                           ProgressEntry(kUpdSelecting), CompletionEntry(kUpdNothingToUpdate)};
    EXPECT_EQ(Journal(), expected);
    EXPECT_EQ(ReadTextFile(BasesFile("main.znb")), BasesOfVersion(3));
    EXPECT_EQ(ReadTextFile(BasesFile("other.znb")), BasesOfVersion(2));
}

TEST_F(UpdaterTest, SecondRunFindsNothingToUpdate) {
    WriteText(SourceFile("main.znb"), BasesOfVersion(4));
    ASSERT_EQ(Download(), 0);
    ClearJournal();
    EXPECT_EQ(Download(), kUpdNothingToUpdate);
    ASSERT_FALSE(Journal().empty());
    EXPECT_EQ(Journal().back(), CompletionEntry(kUpdNothingToUpdate));
}

TEST_F(UpdaterTest, UnreachableOrInvalidSourceIsReportedAndFails) {
    enum Named { kSettingsNamed, kSourceNamed, kNowhereNamed };  // what the failure report names
    struct Case {
        const char* pszName;
        const char* pszSettings;    // null: no settings file
        const char* pszSourceFile;  // null: the source stays empty
        LONG nExpected;
        Named named;
    };
    const std::string kMalformed = "ZNTBASES 9 2024-03-01 2\n1 Only.One 414243\n";
    const Case kCases[] = {
        {"missing source folder", "Source=..\\nowhere\r\n", nullptr, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
         kNowhereNamed},
        {"no settings file", nullptr, nullptr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), kSettingsNamed},
        {"settings without a source", "[UpdSdk]\nSourceFolder=..\\updates\n", nullptr,
         HRESULT_FROM_WIN32(ERROR_BAD_CONFIGURATION), kSettingsNamed},
        {"empty source value", "Source=\n", nullptr, HRESULT_FROM_WIN32(ERROR_BAD_CONFIGURATION), kSettingsNamed},
        {"source without bases", "Source=..\\updates\n", nullptr, HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
         kSourceNamed},
        {"source with only a malformed file", "Source=..\\updates\n", "bad.znb", HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
         kSourceNamed},
    };
    WriteText(BasesFile("main.znb"), BasesOfVersion(1));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        ClearJournal();
        DeleteFileA(SettingsFile().c_str());
        DeleteFileA(SourceFile("bad.znb").c_str());
        if (c.pszSettings) WriteText(SettingsFile(), c.pszSettings);
        if (c.pszSourceFile) WriteText(SourceFile(c.pszSourceFile), kMalformed);

        EXPECT_EQ(Download(), c.nExpected);

        const std::string kTexts[] = {SettingsFile(), m_strSource, m_scratch.File("nowhere")};
        const std::string& text = kTexts[c.named];
        const std::vector<CJournalEntry>& journal = Journal();
        ASSERT_GE(journal.size(), 3u);
        EXPECT_EQ(journal.front(), ProgressEntry(kUpdStarting));
        EXPECT_EQ(journal[journal.size() - 2], ProgressEntry(kUpdFailed, text));
        EXPECT_EQ(journal.back(), CompletionEntry(c.nExpected));
        EXPECT_EQ(ReadTextFile(BasesFile("main.znb")), BasesOfVersion(1));
    }
}

TEST_F(UpdaterTest, RecordWithoutFoldersIsReportedAndFails) {
    ASSERT_EQ(m_library->InitializeEx(m_settings, RecordJournal, m_strBin.c_str()), 0);
    EXPECT_EQ(m_library->DoDownload(), E_INVALIDARG);
    std::vector<CJournalEntry> expected = {ProgressEntry(kUpdStarting), ProgressEntry(kUpdFailed),
                                           CompletionEntry(E_INVALIDARG)};
    EXPECT_EQ(Journal(), expected);
}

TEST_F(UpdaterTest, MalformedSourceFilesAreSkippedAndNeverInstalled) {
    WriteText(BasesFile("main.znb"), BasesOfVersion(1));
    // A higher version in its header, and a pattern that is no hex.
    WriteText(SourceFile("main.znb"), "ZNTBASES 7 2024-03-01 1\n1 Broken.Pattern 41zz\n");
    WriteText(SourceFile("bad.znb"), "ZNTBASES 2 2024-03-01 2\n1 Only.One 414243\n");
    WriteText(SourceFile("good.znb"), BasesOfVersion(2));

    ASSERT_EQ(Download(), 0);

    std::vector<CJournalEntry> expected = {ProgressEntry(kUpdStarting), ProgressEntry(kUpdSourceSelected, m_strSource),
                                           ProgressEntry(kUpdSelecting), ProgressEntry(kUpdFileRejected, "bad.znb"),
                                           ProgressEntry(kUpdFileRejected, "main.znb")};
    for (const CJournalEntry& step : InstallSteps("good.znb", kUpdNewFile)) expected.push_back(step);
    expected.push_back(CompletionEntry(0));
    EXPECT_EQ(Journal(), expected);
    EXPECT_FALSE(FileExists(BasesFile("bad.znb")));
    EXPECT_EQ(ReadTextFile(BasesFile("main.znb")), BasesOfVersion(1));
    EXPECT_EQ(ReadTextFile(BasesFile("good.znb")), BasesOfVersion(2));
}

TEST_F(UpdaterTest, DamagedInstalledFileIsReplacedByAnyValidOne) {
    WriteText(BasesFile("main.znb"), "ZNTBASES 9 2024-03-01 1\n");
    WriteText(SourceFile("main.znb"), BasesOfVersion(1));
    ASSERT_EQ(Download(), 0);
    EXPECT_EQ(ReadTextFile(BasesFile("main.znb")), BasesOfVersion(1));
    EXPECT_EQ(Journal()[Journal().size() - 2], ProgressEntry(kUpdFileUpdated, "main.znb"));
}

// The bases folder holds the old file until the new one is complete, and the new one arrives
// by a rename of the very file written into the download folder, never by writing in place.
TEST_F(UpdaterTest, InstallWritesIntoTheDownloadFolderAndOnlyRenamesIntoTheBasesFolder) {
    std::string oldBases = BasesOfVersion(1);
    std::string newBases;
    for (unsigned i = 0; i < 20000; ++i) newBases += "1 Test.Large." + std::to_string(i) + " 5a4e542d4c41524745\n";
    newBases = "ZNTBASES 2 2024-03-01 20000\n" + newBases;
    WriteText(BasesFile("main.znb"), oldBases);
    WriteText(SourceFile("main.znb"), newBases);
    std::optional<ULONGLONG> downloadedIndex;
    int nChecks = 0;
    SetJournalHook([&](const CJournalEntry& entry) {
        if (entry.nType != kUpdJournalProgress) return;
        if (entry.nCode == kUpdDownloading || entry.nCode == kUpdDownloaded || entry.nCode == kUpdInstalling) {
            EXPECT_EQ(ReadTextFile(BasesFile("main.znb")), oldBases) << entry;
            ++nChecks;
        }
        if (entry.nCode == kUpdDownloaded) {
            EXPECT_EQ(ReadTextFile(DownloadFile("main.znb")), newBases);
            downloadedIndex = FileIndex(DownloadFile("main.znb"));
        }
        if (entry.nCode == kUpdFileUpdated) {
            EXPECT_EQ(ReadTextFile(BasesFile("main.znb")), newBases);
            EXPECT_FALSE(FileExists(DownloadFile("main.znb")));
            ASSERT_TRUE(downloadedIndex.has_value());
            EXPECT_EQ(FileIndex(BasesFile("main.znb")), downloadedIndex);
            ++nChecks;
        }
    });

    ASSERT_EQ(Download(), 0);
    EXPECT_EQ(nChecks, 4);
}

TEST_F(UpdaterTest, DownloadStartedFromTheJournalIsRefusedWhileOneRuns) {
    WriteText(SourceFile("main.znb"), BasesOfVersion(1));
    LONG nInner = 0;
    SetJournalHook([&](const CJournalEntry& entry) {
        if (entry.nCode == kUpdStarting) nInner = m_library->DoDownload();
    });
    EXPECT_EQ(Download(), 0);
    EXPECT_EQ(nInner, HRESULT_FROM_WIN32(ERROR_BUSY));
    EXPECT_EQ(ReadTextFile(BasesFile("main.znb")), BasesOfVersion(1));
}

// A file that cannot be written or renamed into place ends the run with the system's error
// and names that file. Files installed before it stay, and the download folder keeps no part
// of the file that failed.
enum class Blocker { kDownloadFolderIsAFile, kDownloadNameIsAFolder, kBasesNameIsAFolder };
struct InstallFailure {
    const char* pszName;
    Blocker blocker;
    LONG nExpected;
};

class UpdaterInstallFailure : public UpdaterTest, public ::testing::WithParamInterface<InstallFailure> {};

TEST_P(UpdaterInstallFailure, EndsTheRunAndKeepsWhatWasInstalledBefore) {
    const Blocker blocker = GetParam().blocker;
    WriteText(SourceFile("a.znb"), BasesOfVersion(1));
    WriteText(SourceFile("b.znb"), BasesOfVersion(2));
    if (blocker == Blocker::kDownloadFolderIsAFile) {
        WriteText(m_strDownload, "in the download folder's place");
    } else {
        ASSERT_TRUE(CreateDirectoryA(m_strDownload.c_str(), nullptr));
        std::string folder = blocker == Blocker::kDownloadNameIsAFolder ? DownloadFile("b.znb") : BasesFile("b.znb");
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }

    LONG nResult = Download();
    EXPECT_EQ(nResult, GetParam().nExpected);

    // Without a download folder the first file fails already.
    const bool bFirstInstalled = blocker != Blocker::kDownloadFolderIsAFile;
    const char* pszFailing = bFirstInstalled ? "b.znb" : "a.znb";
    std::vector<CJournalEntry> expected = {ProgressEntry(kUpdStarting), ProgressEntry(kUpdSourceSelected, m_strSource),
                                           ProgressEntry(kUpdSelecting)};
    if (bFirstInstalled)
        for (const CJournalEntry& step : InstallSteps("a.znb", kUpdNewFile)) expected.push_back(step);
    expected.push_back(ProgressEntry(kUpdDownloading, pszFailing));
    if (blocker == Blocker::kBasesNameIsAFolder) {
        expected.push_back(ProgressEntry(kUpdDownloaded, pszFailing));
        expected.push_back(ProgressEntry(kUpdInstalling, pszFailing));
    }
    expected.push_back(ProgressEntry(kUpdFailed, pszFailing));
    expected.push_back(CompletionEntry(nResult));
    EXPECT_EQ(Journal(), expected);
    EXPECT_EQ(FileExists(BasesFile("a.znb")), bFirstInstalled);
    if (bFirstInstalled) {
        EXPECT_EQ(ReadTextFile(BasesFile("a.znb")), BasesOfVersion(1));
    }
    EXPECT_FALSE(FileExists(DownloadFile("a.znb")));
    if (blocker == Blocker::kBasesNameIsAFolder) {
        EXPECT_FALSE(FileExists(DownloadFile("b.znb")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterInstallFailure,
    ::testing::Values(
        InstallFailure{"DownloadFolderIsAFile", Blocker::kDownloadFolderIsAFile, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
        InstallFailure{"DownloadNameIsAFolder", Blocker::kDownloadNameIsAFolder, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
        InstallFailure{"BasesNameIsAFolder", Blocker::kBasesNameIsAFolder, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)}),
    [](const ::testing::TestParamInfo<InstallFailure>& info) { return std::string(info.param.pszName); });
