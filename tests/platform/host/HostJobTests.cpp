/*
 * Runs the host program as a child process against a private copy of the staged deployment folder,
 * and judges it by its exit code and printed lines. The fixture resets the registry, copies the
 * stage and writes a clean and an infected file. A test then adds, alters or deletes files under
 * the copy's bin folder before the Host call that is to see the change. Since each Host call is a
 * separate run, a later one sees an earlier one's work only through what was left outside the
 * process, such as an installed bases file.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <string>

#include "HostRun.h"
#include "StagedFiles.h"
#include "tests/support/HexText.h"

namespace {

const char kUnavailable[] = "Antivirus engine unavailable.";
const char kNoBases[] = "Antivirus engine has no valid bases. An update is needed.";
// This text goes into the sample as it stands and into the new bases file as hex. Both are built
// from this one constant, so the signature and the sample cannot drift apart.
const char kUpdateMarker[] = "ZNT-UPDATE-TEST-NEW-SIGNATURE";
const char kUpdateThreat[] = "Test.Update.New";

// True for a folder as well as a file, because both have attributes. Any failure to read the
// attributes counts as absence.
bool FileExists(const std::string& strPath) { return ::GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each test runs its own copy of the deployment folder, which it may change.
class HostJobs : public ::testing::Test {
protected:
    // Fetched once for the whole suite and shared by its tests, which only read it.
    static void SetUpTestSuite() { s_sample = StagedInfectedSample(); }

    // A failed copy ends SetUp at the ASSERT, and the framework then skips the test body, so no
    // test runs on a partial stage. The registry is reset here and again in TearDown, so that
    // settings left by a run do not reach another test.
    void SetUp() override {
        ResetRegistry();
        ASSERT_TRUE(CopyFolder(StageFolder(), m_stage.Folder()));
        m_clean = m_files.Write("clean.txt", "An ordinary text file.\r\n");
        m_infected = m_files.Write("eicar.com", s_sample.strBytes);
    }
    void TearDown() override { ResetRegistry(); }

    ChildResult Host(const std::string& strArguments) const { return RunHost(m_stage.Folder(), strArguments); }
    // The result ends in a backslash, so callers append a file name directly.
    std::string EngineFolder() const { return m_stage.File("bin\\"); }
    // The ASSERT returns from this helper only. A failed deletion is recorded as a failure, but
    // the calling test carries on.
    void RemoveEngineFile(const char* pszName) const {
        ASSERT_TRUE(::DeleteFileA((EngineFolder() + pszName).c_str())) << pszName;
    }
    // The folder that the staged settings file of the updater names, taken as it does: a
    // relative one from the engine folder.
    std::string UpdateSourceFolder() const {
        std::ifstream settings(EngineFolder() + "UpdSdk.ini");
        for (std::string line; std::getline(settings, line);) {
            // getline removes only the line feed. A carriage return that is still there would
            // become part of the folder name.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The key has to stand at the very start of the line, and the first such line wins.
            if (line.compare(0, 7, "Source=") != 0) continue;
            std::string folder = line.substr(7);
            // A colon in second place or a leading backslash marks an absolute folder. So
            // "C:\\new" stays as it is, while "updates" becomes the engine folder followed by
            // "updates\\". The size test keeps folder[1] within the string.
            bool bAbsolute = folder.size() > 1 && (folder[1] == ':' || folder[0] == '\\');
            return (bAbsolute ? folder : EngineFolder() + folder) + "\\";
        }
        // This records the failure without stopping the test, so a usable path still has to be
        // returned.
        ADD_FAILURE() << "the staged settings file names no update source";
        return EngineFolder() + "updates\\";
    }
    // The updater takes its bases from the folder that its settings file names.
    void SetUpdateSource(const std::string& strSource) const {
        std::string settings = "; where the updates come from\r\nSource=" + strSource + "\r\n";
        WriteTestFile(EngineFolder() + "UpdSdk.ini", settings);
    }

    static InfectedSample s_sample;
    CScratchFolder m_stage;
    CScratchFolder m_files;
    std::string m_clean;
    std::string m_infected;
};

InfectedSample HostJobs::s_sample;

// The same sample is scanned before and after the update. The change from exit code 0 to 1 can
// then be put down to the new bases file.
TEST_F(HostJobs, UpdateInstallsANewSignatureThatTheNextScanDetects) {
    const std::string sample = m_files.Write("new-threat.bin", std::string("data before ") + kUpdateMarker + " and after");
    ChildResult before = Host("scan " + Quote(sample));
    EXPECT_EQ(0u, before.dwExitCode) << before.strOut << before.strErr;

    // The result of creating the folder goes unchecked, because the call also returns zero when
    // the folder already exists.
    const std::string source = UpdateSourceFolder();
    ::CreateDirectoryA(source.c_str(), nullptr);
    WriteTestFile(source + "extra.znb",
                  "ZNTBASES 2 2024-06-01 1\n1 " + std::string(kUpdateThreat) + " " + Hex(kUpdateMarker) + "\n");
    ChildResult update = Host("update");
    EXPECT_EQ(0u, update.dwExitCode) << update.strOut << update.strErr;
    EXPECT_TRUE(HasLine(update.strOut, "update: DSA_OK (0x00000000)")) << update.strOut;
    // The updater's journal, at level 4.
    EXPECT_TRUE(HasLogLine(update.strOut, 4, RegexLiteral("New file installed : extra.znb "))) << update.strOut;
    EXPECT_TRUE(HasLogLine(update.strOut, 4, RegexLiteral("Update completed successfully [Done]"))) << update.strOut;
    EXPECT_TRUE(FileExists(EngineFolder() + "Bases\\extra.znb"));

    ChildResult after = Host("scan " + Quote(sample));
    EXPECT_EQ(1u, after.dwExitCode) << after.strOut << after.strErr;
    EXPECT_TRUE(HasLine(after.strOut, sample + ": DSA_RESULT_REJECT_QUARANTINE (0x43000000)")) << after.strOut;
    size_t cbPage = 0;
    EXPECT_NE(std::string::npos,
              PageAfter(after.strOut, sample + ": text", &cbPage).find(std::string("infected with ") + kUpdateThreat))
        << after.strOut;

    // The source still holds the file that is now installed. The exit code and status line match
    // those of the first update, so only the journal shows that nothing was copied.
    ChildResult again = Host("update");
    EXPECT_EQ(0u, again.dwExitCode) << again.strOut << again.strErr;
    EXPECT_TRUE(HasLine(again.strOut, "update: DSA_OK (0x00000000)")) << again.strOut;
    EXPECT_TRUE(HasLogLine(again.strOut, 4, RegexLiteral("Nothing to update [Done]"))) << again.strOut;
}

TEST_F(HostJobs, UpdateWithoutTheUpdaterLibraryFails) {
    RemoveEngineFile("UpdSdk.dll");
    ChildResult r = Host("update");
    EXPECT_EQ(1u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_TRUE(HasLine(r.strOut, "update: DSA_ERROR_FAILED (0x80000000)")) << r.strOut;
    // The path is escaped because its backslashes would otherwise act as regex syntax. The number
    // in parentheses is matched by pattern, so the test does not depend on its value.
    EXPECT_TRUE(HasLogLine(r.strOut, 0, RegexLiteral("Unable to load '" + EngineFolder() + "' - update failed (") +
                                            R"(\d+\))"))
        << r.strOut;
}

TEST_F(HostJobs, UpdateFromAMissingSourceFails) {
    // A relative name, so it means a folder inside the engine folder. The last check looks there
    // to see that the failed update did not create it.
    SetUpdateSource("nowhere");
    ChildResult r = Host("update");
    EXPECT_EQ(1u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_TRUE(HasLine(r.strOut, "update: DSA_ERROR_FAILED (0x80000000)")) << r.strOut;
    EXPECT_TRUE(HasLogLine(r.strOut, 0, RegexLiteral("Unable to download antivirus database - update failed - ") + ".+"))
        << r.strOut;
    EXPECT_FALSE(FileExists(EngineFolder() + "nowhere"));
}

TEST_F(HostJobs, StatusTellsWhetherTheEngineRunsWithBases) {
    // The engine runs without valid bases too, and then finds every stream clean. Each case
    // takes a little more from the staged bases folder.
    const std::string bases = EngineFolder() + "Bases\\";
    // The order matters, since each change builds on the one before: RemoveDirectoryA removes only
    // an empty folder, so main.znb must be deleted first. The lambdas hold bases by reference,
    // which is sound because both live until the test ends.
    const struct {
        const char* pszCase;
        std::function<bool()> change;
        const char* pszStatus;
    } kCases[] = {
        {"staged bases", [] { return true; }, "Ready"},
        {"only a damaged bases file",
         [&] {
             // Compared with the header of extra.znb in the update test, this one has 9 where that
             // has 2, and no signature line follows it.
             WriteTestFile(bases + "main.znb", "ZNTBASES 9 2024-03-01 1\n");
             return true;
         },
         kNoBases},
        {"an empty bases folder", [&] { return ::DeleteFileA((bases + "main.znb").c_str()) != 0; }, kNoBases},
        {"no bases folder", [&] { return ::RemoveDirectoryA(bases.c_str()) != 0; }, kNoBases},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszCase);
        // A change that fails ends the test, as the later cases would start from the wrong state.
        ASSERT_TRUE(c.change());
        ChildResult r = Host("status");
        // The status job exits with 0 even when the engine cannot be used, so the text alone
        // carries the answer.
        EXPECT_EQ(0u, r.dwExitCode) << r.strOut << r.strErr;
        EXPECT_TRUE(HasLine(r.strOut, std::string("status: ") + c.pszStatus)) << r.strOut;
    }

    RemoveEngineFile("znte8.dll");
    ChildResult missing = Host("status");
    EXPECT_EQ(0u, missing.dwExitCode) << missing.strOut << missing.strErr;
    EXPECT_TRUE(HasLine(missing.strOut, std::string("status: ") + kUnavailable)) << missing.strOut;
}

TEST_F(HostJobs, ScanFileGivesTheVerdictAndThePageOfARejection) {
    ChildResult clean = Host("scan-file " + Quote(m_clean));
    EXPECT_EQ(0u, clean.dwExitCode) << clean.strOut << clean.strErr;
    EXPECT_TRUE(HasLine(clean.strOut, m_clean + ": DSA_RESULT_PASS (0x40000000)")) << clean.strOut;
    EXPECT_EQ(std::string::npos, clean.strOut.find(" page, ")) << clean.strOut;

    ChildResult infected = Host("scan-file " + Quote(m_infected));
    EXPECT_EQ(1u, infected.dwExitCode) << infected.strOut << infected.strErr;
    EXPECT_TRUE(HasLine(infected.strOut, m_infected + ": DSA_RESULT_REJECT_QUARANTINE (0x43000000)")) << infected.strOut;
    size_t cbPage = 0;
    std::string page = PageAfter(infected.strOut, m_infected + ": text", &cbPage);
    EXPECT_NE(std::string::npos, page.find("The file is infected with " + s_sample.strThreat)) << infected.strOut;
    // The size that comes back beside the page has to match the length of the page text.
    EXPECT_EQ(page.size(), cbPage);

    ChildResult html = Host("scan-file --html " + Quote(m_infected));
    EXPECT_EQ(1u, html.dwExitCode) << html.strOut << html.strErr;
    // Position 0 means that the page begins with this text, which is stricter than finding it
    // somewhere inside.
    EXPECT_EQ(0u, PageAfter(html.strOut, m_infected + ": HTML", &cbPage).find("<HTML><HEAD><TITLE>Content Blocked - "))
        << html.strOut;
}

TEST_F(HostJobs, ScanFileOfAFileThatCannotBeOpenedIsRejected) {
    const std::string missing = m_files.File("missing.bin");
    ChildResult r = Host("scan-file " + Quote(missing));
    EXPECT_EQ(1u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_TRUE(HasLine(r.strOut, missing + ": DSA_RESULT_REJECT_QUARANTINE (0x43000000)")) << r.strOut;
    size_t cbPage = 0;
    // The verdict and exit code are the same as for an infected file, so the page text is what
    // tells the two apart.
    EXPECT_NE(std::string::npos, PageAfter(r.strOut, missing + ": text", &cbPage).find("Access was denied")) << r.strOut;
}

TEST_F(HostJobs, ScanFileNeedsAReadyEngine) {
    RemoveEngineFile("znte8.dll");
    ChildResult r = Host("scan-file " + Quote(m_infected));
    // Exit code 2 sets a scan that could not run apart from a rejection, which gives 1. The reason
    // goes to the error stream.
    EXPECT_EQ(2u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_NE(std::string::npos, r.strErr.find("the plug-in's engine is not ready")) << r.strErr;
}

}  // namespace
