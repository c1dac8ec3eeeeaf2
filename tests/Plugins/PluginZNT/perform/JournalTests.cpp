// The journal callback's table, report by report, with the log target's labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PerformTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/engine/UpdateRun.h"

namespace {

// Calls the updater's journal callback directly and compares the lines it logs and the value it
// returns with tables of expected results. The fixture puts two labelled interfaces in place, then
// Report clears the log, sends one event, checks the level and label of what came out and hands
// back the bare texts. The progress and completion tests run their tables through Report; the
// tests of a null event or a missing log target call the callback themselves, because Report
// passes a real event and expects the target's label.
class JournalTest : public PerformTest {
protected:
    void SetUp() override {
        PerformTest::SetUp();
        // The order matters: carol has to be created first to be the target. The second interface
        // is there so that a line labelled from the wrong one shows up as bob's.
        NewInterface(0x7F000001, "carol");  // the log target
        NewInterface(0x0A000002, "bob");
        sink.Clear();
    }
    // The level-4 lines of one report, and what the callback returned.
    std::vector<std::string> Report(int type, INT32 code, const char* text, int* pResult = nullptr) {
        // Lines from the set-up or from an earlier report would otherwise be counted as this
        // report's.
        sink.Clear();
        UpdaterJournalEvent event = {code, text};
        int result = UpdaterJournalCallback(type, &event);
        if (pResult) *pResult = result;
        // Compares the count at all levels with the count at the updater's level, so a line logged
        // at another level makes the two differ.
        EXPECT_EQ(sink.Bodies().size(), BodiesAt(LOG_UPDATER).size()) << "every line is at level 4";
        std::vector<std::string> texts;
        for (const std::string& body : BodiesAt(LOG_UPDATER)) {
            // An empty text yields just the label prefix. It must stand at position 0, and its
            // length is what gets cut off to leave the message.
            EXPECT_EQ(0u, body.find(ExpectedBody("127.0.0.1", "carol", false, ""))) << body;
            texts.push_back(body.substr(ExpectedBody("127.0.0.1", "carol", false, "").size()));
        }
        return texts;
    }
};

TEST_F(JournalTest, ProgressCodes) {
    // A line is the code's phrase, then " : " and the text if there is one, then a space and the
    // state tag if the code has one. So 107 with "main.znb" gives "File updated : main.znb
    // [Done]", and 110 ends in a bare space. A code without a phrase, such as 102, still logs its
    // text, but logs nothing when the text is null too; 117 logs even then, because of its tag. An
    // empty text counts as none.
    const struct {
        INT32 code;
        const char* text;
        const char* line;  // null: nothing logged
    } cases[] = {
        {100, "C:\\updates", "Source selected : C:\\updates "},
        {100, nullptr, "Source selected "},
        {101, nullptr, "Admin kit source selected "},
        {103, "main.znb", "Downloading file : main.znb [Busy]"},
        {104, "main.znb", "File downloaded : main.znb "},
        {105, "new.znb", "New file installed : new.znb "},
        {107, "main.znb", "File updated : main.znb [Done]"},
        {107, nullptr, "File updated [Done]"},
        {110, nullptr, "Starting update "},
        {112, "a.znb", "Installing file : a.znb "},
        {113, "b.znb", "Installing file : b.znb "},
        {116, nullptr, "DNS name resolved "},
        {117, "main.znb", " : main.znb [Failed]"},
        {117, nullptr, " [Failed]"},
        {119, "bad.znb", " : bad.znb [Failed]"},
        {118, nullptr, "Selecting files [Busy]"},
        {102, "odd.znb", " : odd.znb "},
        {-1, "odd.znb", " : odd.znb "},
        {102, nullptr, nullptr},
        {0, nullptr, nullptr},
        {103, "", "Downloading file [Busy]"},
    };
    for (const auto& k : cases) {
        // Starts at a value that no row expects, so a 0 must have come from the callback.
        int result = -1;
        std::vector<std::string> lines = Report(3, k.code, k.text, &result);
        EXPECT_EQ(0, result) << k.code;
        EXPECT_EQ(k.line ? std::vector<std::string>{k.line} : std::vector<std::string>{}, lines)
            << k.code << " " << (k.text ? k.text : "(null)");
    }
}

TEST_F(JournalTest, CompletionAndOtherTypes) {
    // For type 4 the code alone picks the line and the text is ignored: 0 is success, 10 and 20
    // mean nothing to update, and other codes are printed as signed decimals. Type 2 logs nothing
    // but is the one type here that answers 1.
    const struct {
        int type;
        INT32 code;
        const char* text;
        int result;
        const char* line;
    } cases[] = {
        {4, 0, nullptr, 0, "Update completed successfully [Done]"},
        {4, 10, nullptr, 0, "Nothing to update [Done]"},
        {4, 20, nullptr, 0, "Nothing to update [Done]"},
        {4, -2147024893, nullptr, 0, "Update returned error code : -2147024893 [Done]"},
        {4, 1, nullptr, 0, "Update returned error code : 1 [Done]"},
        {4, 0, "main.znb", 0, "Update completed successfully [Done]"},
        {2, 0, "main.znb", 1, nullptr},
        {1, 103, "main.znb", 0, nullptr},
        {5, 0, nullptr, 0, nullptr},
        {-3, 0, nullptr, 0, nullptr},
    };
    for (const auto& k : cases) {
        int result = -1;
        std::vector<std::string> lines = Report(k.type, k.code, k.text, &result);
        EXPECT_EQ(k.result, result) << k.type << "/" << k.code;
        EXPECT_EQ(k.line ? std::vector<std::string>{k.line} : std::vector<std::string>{}, lines)
            << k.type << "/" << k.code;
    }
}

TEST_F(JournalTest, LongFileTextIsCut) {
    // The limit applies to the text and not to the whole line: of 300 characters 255 stay, and the
    // phrase before them and the space after them are kept.
    std::string name(300, 'n');
    EXPECT_EQ(std::vector<std::string>{"File downloaded : " + std::string(255, 'n') + " "},
              Report(3, 104, name.c_str()));
}

TEST_F(JournalTest, NothingWithoutTheSwitchOrWithoutAReport) {
    // The switch silences the lines only; the return values stay 0 for type 4 and 1 for type 2.
    theApp.m_bLogDatabaseUpdates = 0;
    int result = -1;
    EXPECT_TRUE(Report(4, 0, nullptr, &result).empty());
    EXPECT_EQ(0, result);
    EXPECT_TRUE(Report(2, 0, nullptr, &result).empty());
    EXPECT_EQ(1, result);
    // Logging goes back on so that the silence below is due to the null event and not to the
    // switch.
    theApp.m_bLogDatabaseUpdates = 1;
    sink.Clear();
    EXPECT_EQ(0, UpdaterJournalCallback(3, nullptr));
    EXPECT_EQ(0, UpdaterJournalCallback(4, nullptr));
    EXPECT_TRUE(sink.Bodies().empty());
}

TEST_F(JournalTest, WithoutALogTargetTheLineHasNoLabels) {
    // Emptying the list keeps TearDown from releasing the same interfaces a second time.
    for (ZanthorDataScanningInterface* p : objects) p->Release();
    objects.clear();
    sink.Clear();
    UpdaterJournalEvent event = {0, nullptr};
    UpdaterJournalCallback(4, &event);
    std::vector<std::string> lines = BodiesAt(LOG_UPDATER);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(ExpectedBody("0.0.0.0", "<system>", false, "Update completed successfully [Done]"), lines[0]);
}

// The updater reports on threads of its own choosing, also while a host thread holds the
// application lock: the journal's lines take no lock and still carry the target's label.
TEST_F(JournalTest, LinesTakeNoLock) {
    // A named local, so it lives until the report has been made and compared.
    CLockHolder holder;
    EXPECT_EQ(std::vector<std::string>{"Update completed successfully [Done]"}, Report(4, 0, nullptr));
}

}  // namespace
