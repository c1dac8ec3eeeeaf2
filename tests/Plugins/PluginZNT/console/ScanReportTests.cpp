/*
 * Compares whole formatted scan reports with literal text, then saves text into scratch folders to
 * check what a write leaves behind. The formatting tests fill a ScanReportData by hand and need no
 * engine or worker. The saving tests look at the folder listing as well as the result, so a
 * leftover temporary file fails them. The formatter works with bare line feeds, and the carriage
 * returns appear only in the saved file.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "Plugins/PluginZNT/console/ScanReport.h"
#include "QuickScanTestSupport.h"
#include "tests/platform/engine/TestFiles.h"

namespace {

COleDateTime Date(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
    COleDateTime date;
    date.SetDateTime(nYear, nMonth, nDay, nHour, nMinute, nSecond);
    return date;
}

const char kHeader[] =
    "Zanthor AntiVirus for Veltrane Scan Result\n"
    "-------------------------------------------\n"
    "\n";
const char kTableTop[] =
    "-Status-------------+-Virus----------------------------------+-Affected File------------------------\n";
const char kTableBottom[] =
    "--------------------+----------------------------------------+--------------------------------------\n";

TEST(ScanReport, FinishedScanWithRowsPadsAndCutsItsColumns) {
    ScanReportData d;
    d.strScanPath = "C:\\data\\one.exe";
    d.timeStarted = Date(2027, 1, 1, 9, 41, 5);
    d.timeEnded = Date(2027, 1, 1, 9, 42, 0);
    // The counters all differ, so two report lines with swapped values would fail the comparison.
    // One file and no folders also cover the wording: "1 file" in the singular, "0 folders" in the
    // plural.
    d.nFiles = 1;
    d.nFolders = 0;
    d.nDeleted = 2;
    d.nIgnored = 3;
    d.nCleaned = 4;
    d.nClean = 5;
    d.nSuspicious = 6;
    d.nNotScanned = 7;
    d.nErrors = 8;
    d.nAccessDenied = 9;
    d.nCorrupted = 10;
    d.nPasswordProtected = 11;
    // The status column is 20 characters wide and the virus column 40. The second name has 45 + 3
    // = 48 characters, so its last eight, "END" among them, are cut. The empty third name becomes
    // 40 blanks, and the path in the last column is not padded.
    d.rows = {{"C:\\data\\one.exe", "Infected", "Test.Kind.01"},
              {"C:\\data\\two.exe", "Password Protected", std::string(45, 'n') + "END"},
              {"C:\\data\\three.exe", "Unknown Failure", ""}};
    // The dates are formatted by the same Format call as the expected text, so the comparison does
    // not depend on the machine's date format.
    std::string expected = std::string(kHeader) +
                           "Scanning:      C:\\data\\one.exe\n"
                           "Started:       " + d.timeStarted.Format().GetString() + "\n"
                           "Completed:     " + d.timeEnded.Format().GetString() + "\n"
                           "\n"
                           "Scanned:       1 file in 0 folders\n"
                           "\n"
                           "Deleted:            2\n"
                           "Ignored:            3\n"
                           "Cleaned:            4\n"
                           "\n"
                           "Clean:              5\n"
                           "Suspicious:         6\n"
                           "Not scanned:        7\n"
                           "Errors:             8\n"
                           "Access denied:      9\n"
                           "Corrupted:          10\n"
                           "Password Protected: 11\n"
                           "\n" + kTableTop +
                           "Infected            |Test.Kind.01                            |C:\\data\\one.exe\n"
                           "Password Protected  |" + std::string(40, 'n') + "|C:\\data\\two.exe\n"
                           "Unknown Failure     |                                        |C:\\data\\three.exe\n" +
                           kTableBottom;
    EXPECT_EQ(expected, FormatScanReport(d).ToStdString());
}

TEST(ScanReport, AbortedScanWithoutRowsSaysNoProblemsFound) {
    ScanReportData d;
    d.strScanPath = "C:\\empty";
    d.timeStarted = Date(2027, 1, 1, 10, 0, 0);
    d.timeEnded = Date(2027, 1, 1, 10, 0, 30);
    // The flag changes only the label in front of the end time, from "Completed:" to "Aborted:".
    d.bAborted = true;
    // The other counters are left alone, so the expected zeros also check that a new
    // ScanReportData starts with them. This time the folder is in the singular and the files in
    // the plural.
    d.nFolders = 1;
    std::string expected = std::string(kHeader) +
                           "Scanning:      C:\\empty\n"
                           "Started:       " + d.timeStarted.Format().GetString() + "\n"
                           "Aborted:       " + d.timeEnded.Format().GetString() + "\n"
                           "\n"
                           "Scanned:       0 files in 1 folder\n"
                           "\n"
                           "Deleted:            0\n"
                           "Ignored:            0\n"
                           "Cleaned:            0\n"
                           "\n"
                           "Clean:              0\n"
                           "Suspicious:         0\n"
                           "Not scanned:        0\n"
                           "Errors:             0\n"
                           "Access denied:      0\n"
                           "Corrupted:          0\n"
                           "Password Protected: 0\n"
                           "\n" + kTableTop + "\nNo problems found\n\n" + kTableBottom;
    EXPECT_EQ(expected, FormatScanReport(d).ToStdString());
    // An invalid date gives an empty text.
    d.timeEnded.m_status = COleDateTime::invalid;
    // The search text includes the line feed straight after the padding, so any date text left on
    // the line would make it fail.
    EXPECT_NE(std::string::npos, FormatScanReport(d).ToStdString().find("Aborted:       \n"));
}

TEST(ScanReport, FileIsReplacedWholeWithLineEndsOrLeftAlone) {
    CScratchFolder scratch;
    std::string target = scratch.Write("report.txt", "old report");
    ASSERT_TRUE(WriteTextFileWhole(target.c_str(), "one\ntwo\n"));
    // Each line feed is saved as a carriage return and line feed, so the 8 characters passed in
    // become 10 in the file.
    EXPECT_EQ("one\r\ntwo\r\n", ReadTextFile(target));
    // The listing must hold this one name: a temporary file left beside the target would be a
    // second entry.
    EXPECT_EQ(std::vector<std::string>{"report.txt"}, EntriesOf(scratch.Path()));
    // A target that cannot be replaced keeps what it holds, and no temporary file stays.
    std::string folder = scratch.MakeFolder("taken");
    scratch.Write("taken\\inside.txt", "kept");
    EXPECT_FALSE(WriteTextFileWhole(folder.c_str(), "new"));
    EXPECT_EQ(std::vector<std::string>{"inside.txt"}, EntriesOf(folder));
    // The two entries are report.txt and the folder "taken", so the failed write has left nothing
    // beside its target either.
    EXPECT_EQ(2u, EntriesOf(scratch.Path()).size());
    EXPECT_FALSE(WriteTextFileWhole(scratch.File("missing\\report.txt").c_str(), "new"));
}

// A save that fails gives the system's reason, which the message to the user words with the
// path: a path that is a folder, a folder that does not exist. (A read-only folder stops no
// write in the test prefix, whose user is the machine's administrator.)
TEST(ScanReport, FailedSaveGivesTheSystemsReason) {
    CScratchFolder scratch;
    std::string folder = scratch.MakeFolder("taken");
    const std::string targets[] = {folder, scratch.File("missing\\report.txt")};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        // Starting from NO_ERROR means that a different value afterwards can only have come from
        // the failed call.
        DWORD error = NO_ERROR;
        EXPECT_FALSE(WriteTextFileWhole(target.c_str(), "new", &error));
        EXPECT_NE(DWORD(NO_ERROR), error);
        std::string text = SaveFailureText(target.c_str(), error).ToStdString();
        // Position 0 means that the message begins with this sentence and the path, not merely
        // that it contains them.
        EXPECT_EQ(0u, text.find("The report could not be saved to " + target + ".\n\n")) << text;
        // Only the presence of a reason is checked, by length, because its wording comes from the
        // system and can differ with the language.
        EXPECT_GT(text.size(), ("The report could not be saved to " + target + ".\n\n").size()) << "the reason";
    }
}

}  // namespace
