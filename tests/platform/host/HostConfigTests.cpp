/*
 * Runs the host as a child process to export and import its configuration, and checks exit codes,
 * output, the exported bytes and the values saved in the registry. Each Host call is a new
 * process, so a setting reaches the next run through the registry, which the fixture resets before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "HostRun.h"
#include "StagedFiles.h"

namespace {

// Binary mode keeps the bytes and their count exact, with no line-end conversion. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Returns 0xFFFFFFFF when the value is missing or is not a DWORD, which the last test uses to show
// that nothing was saved.
DWORD PluginDword(const char* pszName) {
    DWORD dwValue = 0xFFFFFFFF, cb = sizeof dwValue;
    ::RegGetValueA(HKEY_LOCAL_MACHINE, kPluginKey, pszName, RRF_RT_REG_DWORD, nullptr, &dwValue, &cb);
    return dwValue;
}

class HostConfig : public ::testing::Test {
protected:
    void SetUp() override { ResetRegistry(); }
    void TearDown() override { ResetRegistry(); }

    static ChildResult Host(const std::string& strArguments) { return RunHost(StageFolder(), strArguments); }

    CScratchFolder m_files;
};

TEST_F(HostConfig, ExportChangeImportAndExportAgain) {
    const std::string first = m_files.File("first.bin");
    ChildResult exported = Host("config export " + Quote(first));
    EXPECT_EQ(0u, exported.dwExitCode) << exported.strOut << exported.strErr;
    std::string blob = ReadFile(first);
    // The size in the message is checked against the bytes actually found in the file.
    EXPECT_TRUE(HasLine(exported.strOut, "config: exported " + std::to_string(blob.size()) + " bytes to " + first))
        << exported.strOut;

    // The blob opens with the virus-handling mode: quarantine by default, made discard here.
    ASSERT_GE(blob.size(), 4u);
    // memcpy reads the DWORD whatever the alignment of the string's bytes; the size check above
    // makes the four bytes certain to exist.
    DWORD dwMode;
    std::memcpy(&dwMode, blob.data(), 4);
    EXPECT_EQ(0u, dwMode);
    dwMode = 1;
    std::memcpy(&blob[0], &dwMode, 4);
    const std::string changed = m_files.Write("changed.bin", blob);

    ChildResult imported = Host("config import " + Quote(changed));
    EXPECT_EQ(0u, imported.dwExitCode) << imported.strOut << imported.strErr;
    EXPECT_TRUE(HasLine(imported.strOut, "config: imported " + std::to_string(blob.size()) + " bytes from " + changed +
                                             ": DSA_OK (0x00000000)"))
        << imported.strOut;
    EXPECT_TRUE(HasLogLine(imported.strOut, 1, "Configuration has changed")) << imported.strOut;
    // The same 1 that was written into the first four bytes of the blob.
    EXPECT_EQ(1u, PluginDword("ViralHandling"));

    // A new start reads the saved configuration and gives back exactly what it was sent.
    const std::string second = m_files.File("second.bin");
    ChildResult again = Host("config export " + Quote(second));
    EXPECT_EQ(0u, again.dwExitCode) << again.strOut << again.strErr;
    // Compared inside EXPECT_TRUE, so a mismatch prints the message instead of two binary blobs.
    EXPECT_TRUE(blob == ReadFile(second)) << "the configuration changed on its way through the registry";

    const std::string infected = m_files.Write("eicar.com", StagedInfectedSample().strBytes);
    // Shows the imported mode at work in yet another process: the sample is rejected and the host
    // exits with 1.
    ChildResult scan = Host("scan " + Quote(infected));
    EXPECT_EQ(1u, scan.dwExitCode) << scan.strOut << scan.strErr;
    EXPECT_TRUE(HasLine(scan.strOut, infected + ": DSA_ERROR_REJECTED_ABORT (0x41000000)")) << scan.strOut;
}

TEST_F(HostConfig, FilesThatCannotBeUsedExitTwo) {
    struct Case {
        std::string strArguments;
        std::string strMessage;
        bool bStarts;  // the plug-in is started before the file is touched
    };
    const std::string missing = m_files.File("missing.bin");
    const std::string empty = m_files.Write("empty.bin", "");
    // The parent folder does not exist, so the output file cannot be created.
    const std::string folderless = m_files.File("no-such-folder\\out.bin");
    // An import fails on its input file before the plug-in starts, whereas an export has started
    // it by the time the output file fails.
    const Case cases[] = {
        {"config import " + Quote(missing), "cannot open " + missing, false},
        {"config import " + Quote(empty), empty + " is empty", false},
        {"config export " + Quote(folderless), "cannot create " + folderless, true},
    };
    for (const Case& c : cases) {
        ChildResult r = Host(c.strArguments);
        EXPECT_EQ(2u, r.dwExitCode) << c.strArguments << r.strOut;
        EXPECT_NE(std::string::npos, r.strErr.find(c.strMessage)) << c.strArguments << ": " << r.strErr;
        // The "host: plug-in" text in the output serves as the sign that the plug-in was started.
        EXPECT_EQ(c.bStarts, r.strOut.find("host: plug-in") != std::string::npos) << c.strArguments << ": " << r.strOut;
    }
    // Nothing was applied, so nothing was saved.
    EXPECT_EQ(0xFFFFFFFFu, PluginDword("ViralHandling"));
}

}  // namespace
