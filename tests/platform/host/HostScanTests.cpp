/*
 * Runs the staged host program from the command line and checks its exit code, its output and its
 * error text. The fixture resets the registry around each test and writes one clean and one
 * infected file into a scratch folder, so a test only has to build the arguments. The expected
 * exit codes are 0 when nothing is rejected, 1 when a file is rejected, and 2 for a usage or file
 * error. Verdicts are compared as whole lines, whereas messages on the error stream are searched
 * for as substrings.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <string>

#include "HostRun.h"
#include "StagedFiles.h"

namespace {

const char kDisplayName[] = "Zanthor AntiVirus 3.0.5 for Veltrane";
const char kSource[] = "http://example.test/dl/eicar.com";

// The value is passed by address with its own size, as REG_DWORD data must be exactly four bytes.
void SetDword(HKEY hKey, const char* pszName, DWORD dwValue) {
    ::RegSetValueExA(hKey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue);
}

// The size counts the terminating null, as REG_SZ data should: "staff" is stored as 6 bytes.
void SetString(HKEY hKey, const char* pszName, const char* pszValue) {
    ::RegSetValueExA(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue), DWORD(strlen(pszValue) + 1));
}

// Scanning for selected users only, with the group "staff" selected and no member known.
void SelectOnlyGroupStaff() {
    // ASSERT_EQ returns from the function it stands in, which is why this helper returns void.
    HKEY hRights, hEntry;
    std::string rights = std::string(kPluginKey) + "\\AccessRights";
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, rights.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &hRights, nullptr));
    SetDword(hRights, "Apply to all users", 0);
    // The entry is created under the open rights key, so hRights has to stay open until this call
    // is done.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(hRights, "Receipient0", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                               &hEntry, nullptr));
    SetDword(hEntry, "Group", 1);
    SetDword(hEntry, "State", 1);
    SetString(hEntry, "Name", "staff");
    SetString(hEntry, "Description", "");
    ::RegCloseKey(hEntry);
    ::RegCloseKey(hRights);
}

// Holds the two input files and the shared sample. The paths are set anew in SetUp, and the
// registry is reset both before and after a test, so settings left by an earlier program or an
// aborted run don't leak in, and none are left behind.
class HostScan : public ::testing::Test {
protected:
    // The sample is read from the staged bases once for the suite. It throws if the bases hold
    // none, so the tests don't run with an empty sample.
    static void SetUpTestSuite() { s_sample = StagedInfectedSample(); }

    void SetUp() override {
        ResetRegistry();
        m_clean = m_scratch.Write("clean.txt", "An ordinary text file.\r\nNothing in it.\r\n");
        // The bytes are the signature's own pattern, so the file matches whatever bases are
        // staged.
        m_infected = m_scratch.Write("eicar.com", s_sample.strBytes);
    }
    void TearDown() override { ResetRegistry(); }

    static ChildResult Host(const std::string& strArguments) { return RunHost(StageFolder(), strArguments); }

    static InfectedSample s_sample;
    CScratchFolder m_scratch;
    std::string m_clean;
    std::string m_infected;
};

InfectedSample HostScan::s_sample;

TEST_F(HostScan, CleanFilePasses) {
    ChildResult r = Host("scan --user alice " + Quote(m_clean));
    EXPECT_EQ(0u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_TRUE(HasLine(r.strOut, m_clean + ": DSA_RESULT_PASS (0x40000000)")) << r.strOut;
    // A page is announced by "page, N bytes", so the absence of that text shows that a passed file
    // gets no page.
    EXPECT_EQ(std::string::npos, r.strOut.find(" page, ")) << r.strOut;
    EXPECT_EQ("", r.strErr);
}

TEST_F(HostScan, InfectedFileIsQuarantinedWithItsEventLineAndTextPage) {
    // The user is given as "Alice", but the event line below is expected to name "alice" in both
    // places, so this also covers the change to lower case.
    ChildResult r = Host("scan --user Alice --client 10.0.0.1 --source " + std::string(kSource) + " " + Quote(m_infected));
    EXPECT_EQ(1u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_TRUE(HasLine(r.strOut, m_infected + ": DSA_RESULT_REJECT_QUARANTINE (0x43000000)")) << r.strOut;

    // The host announced its logging before the start, so the plug-in's event line reached its sink.
    std::string event = std::string(kDisplayName) + " has quarantined " + kSource + " for alice because it is infected with " +
                        s_sample.strThreat;
    // The fixed part covers level 0, the client address, the user and a ten-digit number,
    // separated by tabs. The message goes through RegexLiteral because it contains dots, as in
    // "3.0.5" and the source address.
    std::regex eventLine(R"(\[0\] .*10\.0\.0\.1\talice\t\d{10}\t)" + RegexLiteral(event));
    bool bFound = false;
    for (const std::string& line : Lines(r.strOut)) bFound = bFound || std::regex_match(line, eventLine);
    EXPECT_TRUE(bFound) << r.strOut;

    size_t cbAnnounced = 0;
    std::string page = PageAfter(r.strOut, m_infected + ": text", &cbAnnounced);
    // The page is cut to the announced length, so a count that is too small shows up here as a
    // shortened text.
    EXPECT_EQ("Content blocked. " + std::string(kDisplayName) + " blocked " + kSource + ". The file is infected with " +
                  s_sample.strThreat,
              page);
    // Catches a count that is too large: the cut then ends at the end of the output and the page
    // is shorter than announced.
    EXPECT_EQ(page.size(), cbAnnounced);
}

TEST_F(HostScan, HtmlPageOnRequest) {
    ChildResult r = Host("scan --html --user alice " + Quote(m_infected));
    EXPECT_EQ(1u, r.dwExitCode) << r.strOut << r.strErr;
    size_t cbAnnounced = 0;
    std::string page = PageAfter(r.strOut, m_infected + ": HTML", &cbAnnounced);
    // Position 0 means that the page begins with this text; finding it further on would not do.
    EXPECT_EQ(0u, page.find("<HTML><HEAD><TITLE>Content Blocked - " + std::string(kDisplayName) + "</TITLE></HEAD><BODY"))
        << page;
    EXPECT_NE(std::string::npos, page.find("Content blocked [" + s_sample.strThreat + "]")) << page;
    // Must stop the test here, since the subtraction below would wrap around for a shorter page,
    // such as the 9 characters of "<no page>".
    ASSERT_GE(page.size(), 14u);
    EXPECT_EQ("</BODY></HTML>", page.substr(page.size() - 14));
    EXPECT_EQ(page.size(), cbAnnounced);
}

TEST_F(HostScan, SmallPiecesMakeUpTheWholeStream) {
    // With pieces of one byte, a pattern of two or more bytes never arrives whole, so the verdict
    // depends on the pieces being joined. The second size tests the same with a larger piece.
    for (const char* chunk : {"1", "67"}) {
        ChildResult r = Host(std::string("scan --chunk ") + chunk + " " + Quote(m_infected));
        EXPECT_EQ(1u, r.dwExitCode) << chunk << r.strOut << r.strErr;
        EXPECT_TRUE(HasLine(r.strOut, m_infected + ": DSA_RESULT_REJECT_QUARANTINE (0x43000000)")) << chunk << r.strOut;
    }
}

TEST_F(HostScan, EachFileGetsItsVerdictAndARejectionSetsTheStatus) {
    ChildResult r = Host("scan " + Quote(m_clean) + " " + Quote(m_infected));
    // One rejection is enough for status 1, even though the first file passed.
    EXPECT_EQ(1u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_TRUE(HasLine(r.strOut, m_clean + ": DSA_RESULT_PASS (0x40000000)")) << r.strOut;
    EXPECT_TRUE(HasLine(r.strOut, m_infected + ": DSA_RESULT_REJECT_QUARANTINE (0x43000000)")) << r.strOut;
}

TEST_F(HostScan, MissingFileIsAnErrorAndTheOthersAreStillScanned) {
    std::string missing = m_scratch.File("missing.bin");
    // The missing file comes first, so the verdict on the second one proves that the run went on
    // after the error.
    ChildResult r = Host("scan " + Quote(missing) + " " + Quote(m_infected));
    // The error's 2 wins over the 1 that the infected file alone would give.
    EXPECT_EQ(2u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_NE(std::string::npos, r.strErr.find(missing + ": cannot open")) << r.strErr;
    EXPECT_TRUE(HasLine(r.strOut, m_infected + ": DSA_RESULT_REJECT_QUARANTINE (0x43000000)")) << r.strOut;
}

// Each case must exit with 2, name its fault on the error stream and never print the "host:
// plug-in" text that would show a start.
TEST_F(HostScan, UsageErrorsExitTwoWithAMessageAndStartNothing) {
    struct Case {
        std::string strArguments;
        const char* pszMessage;
    };
    // Begins with a space so that it can be appended directly to a command or an option.
    const std::string file = " " + Quote(m_clean);
    // The values probe the edges of parsing: "4k" has a digit followed by a letter, 10.0.0 lacks a
    // part, 256 is one above the largest part of an address, and "65536,,1" has an empty element.
    // The --chunk option is known to scan but refused by scan-file, so options are checked per
    // command.
    const Case cases[] = {
        {"scan --bogus" + file, "unknown option --bogus"},
        {"scan --chunk 0" + file, "--chunk wants a number"},
        {"scan --chunk 4k" + file, "--chunk wants a number"},
        {"scan --client 10.0.0" + file, "--client wants an IPv4 address"},
        {"scan --client 10.0.0.256" + file, "--client wants an IPv4 address"},
        {"scan" + file + " --user", "option --user needs a value"},
        {"scan", "scan needs at least one FILE"},
        {"bench --threads 0", "--threads wants a number"},
        {"bench --sizes 65536,,1", "--sizes wants a list of byte counts"},
        {"bench --sizes 0", "--sizes wants a list of byte counts"},
        {"bench --apply many", "--apply wants a number"},
        {"scan-file", "scan-file needs exactly one PATH"},
        {"scan-file" + file + file, "scan-file needs exactly one PATH"},
        {"scan-file --chunk 1" + file, "unknown option --chunk"},
        {"update now", "update takes no operand: now"},
        {"status --html", "unknown option --html"},
        {"config", "config wants \"export FILE\" or \"import FILE\""},
        {"config export", "config wants \"export FILE\" or \"import FILE\""},
        {"config save" + file, "config wants \"export FILE\" or \"import FILE\""},
        {"frobnicate", "unknown command \"frobnicate\""},
        {"", "usage:"},
    };
    for (const Case& c : cases) {
        ChildResult r = Host(c.strArguments);
        EXPECT_EQ(2u, r.dwExitCode) << c.strArguments;
        EXPECT_NE(std::string::npos, r.strErr.find(c.pszMessage)) << c.strArguments << ": " << r.strErr;
        EXPECT_EQ(std::string::npos, r.strOut.find("host: plug-in")) << c.strArguments << ": " << r.strOut;
    }
}

TEST_F(HostScan, UserListFromFileDecidesWhoIsScanned) {
    // Has to follow the reset in SetUp, which would remove these rights again.
    SelectOnlyGroupStaff();
    // Both are new to the plug-in and so not selected themselves; alice is a member of staff.
    std::string users = m_scratch.Write("users.txt", "# who is who\r\ngroup staff Everyone on the staff\r\n  user alice\r\n"
                                                     "user alice Alice Example\r\nuser bob Not on the staff\r\n");
    // The indented line under "group staff" makes alice a member, and the selected group then
    // brings her into scanning.
    ChildResult alice = Host("scan --users " + Quote(users) + " --user alice " + Quote(m_infected));
    EXPECT_EQ(1u, alice.dwExitCode) << alice.strOut << alice.strErr;
    EXPECT_TRUE(HasLine(alice.strOut, m_infected + ": DSA_RESULT_REJECT_QUARANTINE (0x43000000)")) << alice.strOut;

    ChildResult bob = Host("scan --users " + Quote(users) + " --user bob " + Quote(m_infected));
    // A file that is skipped because its user is not selected counts as no error and no rejection,
    // so the status is 0 although the file is infected.
    EXPECT_EQ(0u, bob.dwExitCode) << bob.strOut << bob.strErr;
    EXPECT_TRUE(HasLine(bob.strOut, m_infected + ": not scanned, SetSource returned DSA_ERROR_PLUGIN_DISABLED (0x80000007)"))
        << bob.strOut;

    // The registry keeps no members: without the list, alice is no known member of staff.
    ChildResult unknown = Host("scan --user alice " + Quote(m_infected));
    EXPECT_EQ(0u, unknown.dwExitCode) << unknown.strOut << unknown.strErr;
    EXPECT_NE(std::string::npos, unknown.strOut.find("not scanned")) << unknown.strOut;
}

TEST_F(HostScan, BadUserListExitsTwoBeforeTheStart) {
    // The second line is indented like a member but follows a user instead of a group, hence the
    // ":2:" in the expected message.
    std::string users = m_scratch.Write("users.txt", "user alice\n  user bob\n");
    ChildResult r = Host("scan --users " + Quote(users) + " " + Quote(m_clean));
    EXPECT_EQ(2u, r.dwExitCode) << r.strOut << r.strErr;
    EXPECT_NE(std::string::npos, r.strErr.find(users + ":2: only a group has members")) << r.strErr;
    EXPECT_EQ(std::string::npos, r.strOut.find("host: plug-in")) << r.strOut;
}

}  // namespace
