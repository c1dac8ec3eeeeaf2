/*
 * Tests parts of the host inside the test process: the user file parser, the command line with its
 * address parser, and the reader of the plug-in's status text. The parsers get literal text and
 * are checked both for the values they give and for what they leave behind when they refuse. For
 * the status text, a small plug-in class answers Perform with a chosen string or result code, and
 * ReadStatusText has to fetch the whole string through it or throw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/host/CommandLine.h"
#include "platform/host/HostUserFile.h"
#include "platform/host/JobCommands.h"

namespace {

// Returns a std::string so that EXPECT_EQ compares characters. The record must not be null.
std::string Name(const HostUserRecord* r) { return r->name; }

// Two spaces put bob, admins and erin in staff, and four put carol and dave in admins. The step
// back to two at erin closes admins, so the top level holds just alice, staff and frank. Comment
// and blank lines add no record, and the spaces around a description are dropped.
TEST(HostUserFile, IndentationMakesMembersToAnyDepth) {
    CHostUserFile file;
    file.Parse("# the office\n"
               "user alice   Alice Example  \r\n"
               "\n"
               "group staff The staff\n"
               "  user bob\n"
               "  group admins\n"
               "    user carol\n"
               "    user dave\n"
               "  user erin\n"
               "user frank\n",
               "users.txt");
    const HostUserList* list = file.List();
    ASSERT_EQ(3u, list->count);
    const HostUserRecord* alice = list->records[0];
    EXPECT_EQ("alice", Name(alice));
    EXPECT_STREQ("Alice Example", alice->description);
    EXPECT_EQ(0, alice->isGroup);
    EXPECT_EQ(0u, alice->memberCount);

    const HostUserRecord* staff = list->records[1];
    EXPECT_EQ("staff", Name(staff));
    EXPECT_EQ(1, staff->isGroup);
    ASSERT_EQ(3u, staff->memberCount);
    EXPECT_EQ("bob", Name(staff->members[0]));
    EXPECT_EQ("erin", Name(staff->members[2]));
    const HostUserRecord* admins = staff->members[1];
    EXPECT_EQ("admins", Name(admins));
    ASSERT_EQ(2u, admins->memberCount);
    EXPECT_EQ("carol", Name(admins->members[0]));
    EXPECT_EQ("dave", Name(admins->members[1]));
    // A missing description is an empty string, not a null pointer.
    EXPECT_STREQ("", admins->members[1]->description);

    EXPECT_EQ("frank", Name(list->records[2]));
}

TEST(HostUserFile, AnEmptyFileIsAnEmptyList) {
    CHostUserFile file;
    file.Parse("# nobody yet\n\n", "users.txt");
    // Even with no records, List has to give a list that can be read.
    EXPECT_EQ(0u, file.List()->count);
}

TEST(HostUserFile, MistakesNameTheFileAndLine) {
    const struct {
        const char* pszText;
        const char* pszMessage;
    } cases[] = {
        {"user alice\nperson bob\n", "users.txt:2: an entry begins with \"user\" or \"group\", not \"person\""},
        {"group staff\n  user\n", "users.txt:2: the user has no name"},
        {"user alice\n  user bob\n", "users.txt:2: only a group has members, and alice is a user"},
    };
    for (const auto& c : cases) {
        CHostUserFile file;
        try {
            file.Parse(c.pszText, "users.txt");
            // Reached only when Parse accepts the bad text.
            ADD_FAILURE() << c.pszText;
        } catch (const CHostError& e) {
            EXPECT_STREQ(c.pszMessage, e.what());
        }
        // The first line of each text is valid by itself, so a parser that filled the list as it
        // went would leave one record here.
        EXPECT_EQ(0u, file.List()->count) << "no half-built list is handed on";
    }
}

// After "--" everything is an operand. The later "--user" therefore sets no option, although it is
// declared as one that takes a value, and Text falls back to its default. Operands from both sides
// of "--" keep their order.
TEST(CommandLine, OptionsValuesAndOperands) {
    CCommandLine cmd({"--chunk", "16", "a.txt", "--html", "--", "--user", "b.txt"},
                     {{"--chunk", true}, {"--html", false}, {"--user", true}});
    EXPECT_EQ(16u, cmd.Number("--chunk", 4096, 1, 100));
    EXPECT_TRUE(cmd.Has("--html"));
    EXPECT_FALSE(cmd.Has("--user"));
    EXPECT_EQ("nobody", cmd.Text("--user", "nobody"));
    EXPECT_EQ((std::vector<std::string>{"a.txt", "--user", "b.txt"}), cmd.Operands());
}

TEST(CommandLine, NumbersOutsideTheirRangeAreRefused) {
    // The constructor has to accept "-1" as the value of --m despite its dash, because the refusal
    // is expected from Number.
    CCommandLine cmd({"--n", "101", "--m", "-1", "--k", "4294967296"}, {{"--n", true}, {"--m", true}, {"--k", true}});
    EXPECT_THROW(cmd.Number("--n", 1, 1, 100), CHostError);
    EXPECT_THROW(cmd.Number("--m", 1, 0, 100), CHostError);
    // 4294967296 is one more than 32 bits can hold. Cut to 32 bits it would be 0, which this range
    // allows, so the check has to come before any narrowing.
    EXPECT_THROW(cmd.Number("--k", 1, 0, 0xFFFFFFFF), CHostError);
    EXPECT_EQ(7u, cmd.Number("--absent", 7, 1, 100));
}

TEST(CommandLine, AddressesAreFourDottedBytes) {
    DWORD address = 0;
    EXPECT_TRUE(ParseIPv4("10.0.0.1", address));
    // The first byte is the highest: 10 gives 0x0A at the top and 1 gives 0x01 at the bottom.
    EXPECT_EQ(0x0A000001u, address);
    EXPECT_TRUE(ParseIPv4("255.255.255.255", address));
    EXPECT_EQ(0xFFFFFFFFu, address);
    // A value that none of the failed calls should disturb, which shows that a refused address
    // leaves the output alone.
    address = 42;
    for (const char* bad : {"", "10.0.0", "10.0.0.1.2", "10.0.0.256", "10..0.1", "10.0.0.", "a.b.c.d", "1.2.3.-4",
                            "0001.0.0.1"}) {
        EXPECT_FALSE(ParseIPv4(bad, address)) << bad;
        EXPECT_EQ(42u, address) << bad;
    }
}

// A plug-in that answers only the status job, cutting its text to the buffer as the plug-in does.
class CStatusPlugin final : public IDataScanningInterface {
public:
    explicit CStatusPlugin(std::string strStatus, DWORD dwResult = DSA_OK)
        : m_strStatus(std::move(strStatus)), m_dwResult(dwResult) {}

    DWORD Perform(int nMethod, void* pParameter, int nLength) override {
        if (nMethod != 8 || !pParameter) return DSA_ERROR_NOT_IMPLEMENTED;
        // A refusal returns before the buffer is touched. A length of zero or less writes nothing
        // either, as there is no room for the terminator.
        if (m_dwResult != DSA_OK || nLength <= 0) return m_dwResult;
        char* pszBuffer = static_cast<char*>(pParameter);
        // One byte is kept for the terminator: with a buffer of 256, a text of 300 characters is
        // cut to 255. The cut is silent, since the result is still DSA_OK.
        size_t cch = std::min(m_strStatus.size(), size_t(nLength) - 1);
        // string::copy adds no terminator, so the zeros written here end the text.
        std::fill(pszBuffer, pszBuffer + nLength, '\0');
        m_strStatus.copy(pszBuffer, cch);
        return DSA_OK;
    }
    DWORD SetUserList(const HostUserList*) override { return 0; }
    DWORD GetConfiguration(BYTE*, DWORD*) override { return 0; }
    DWORD GetPluginInfo(PluginInfo*) override { return 0; }
    void SetUserData(DWORD) override {}
    DWORD GetUserData() override { return 0; }
    DWORD ClearResult(DWORD) override { return 0; }
    DWORD CheckStatus(int) override { return 0; }
    DWORD SetSource(const char*, const char*, DWORD, const char*) override { return 0; }
    DWORD AppendData(const BYTE*, DWORD) override { return 0; }
    DWORD GetData(BYTE*, DWORD*) override { return 0; }
    DWORD AppendAndVerify(const BYTE*, DWORD) override { return 0; }
    DWORD Verify() override { return 0; }
    DWORD GetResponse(int, char*, DWORD*) override { return 0; }
    DWORD GetLastResult() override { return 0; }
    bool SetLogSink(IHostLogSink*) override { return false; }
    DWORD ShowConfiguration(DWORD) override { return 0; }
    DWORD SetConfiguration(const BYTE*, DWORD) override { return 0; }

private:
    std::string m_strStatus;
    DWORD m_dwResult;
};

// With its terminator, a text of 255 just fills 256 bytes, while 256 is cut and needs the next
// size. The same edge comes at 511 and 512, and 3000 takes several doublings.
TEST(StatusText, ComesWholeWhateverItsLength) {
    // Around the first buffer of 256 bytes and its doubling.
    for (size_t cch : {0, 1, 254, 255, 256, 511, 512, 3000}) {
        std::string text(cch, 'x');
        // The last character differs from the rest, so it marks the true end of the text. An empty
        // string has no last character, hence the condition.
        if (cch) text.back() = '.';
        CStatusPlugin plugin(text);
        EXPECT_EQ(text, ReadStatusText(&plugin)) << cch;
    }
}

TEST(StatusText, ARefusalIsAnError) {
    // The plug-in holds a valid text but refuses the job, so the error has to come from the result
    // code.
    CStatusPlugin plugin("Ready", DSA_ERROR_NOT_IMPLEMENTED);
    EXPECT_THROW(ReadStatusText(&plugin), CHostError);
}

}  // namespace
