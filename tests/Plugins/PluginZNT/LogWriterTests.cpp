#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "PluginTestSupport.h"
#include "common/Log.h"
#include "common/ModulePath.h"

namespace {

class LogWriter : public ::testing::Test {
protected:
    void SetUp() override {
        theApp.m_bSessionLoggingCapable = 1;
        theApp.m_bLoggingEnabled = 1;
        theApp.m_bLogDebug = 0;
        theApp.m_config.m_bConsole = 0;
        std::remove(DebugLog().c_str());
    }
    void TearDown() override {
        theApp.m_bSessionLoggingCapable = 0;
        theApp.m_bLogDebug = 0;
        theApp.m_config.m_bConsole = 0;
        std::remove(DebugLog().c_str());
    }
    static std::string DebugLog() { return TestExecutableFolder() + "zanthor.debug.log"; }
    static std::string ReadDebugLog() {
        std::ifstream in(DebugLog(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LogWriter, LineFormatWithAddressUserThreadAndTraceMark) {
    RecordingSink sink;
    std::string user = "alice";
    std::string empty;
    LogPrintf(0x0A000001, &user, 0, FALSE, "event %d", 7);
    LogPrintf(0, &empty, 1, TRUE, "a trace");
    LogSessionPrintf(nullptr, 4, FALSE, "journal");
    ASSERT_EQ(3u, sink.Lines().size());
    std::vector<std::string> bodies = sink.Bodies();
    EXPECT_EQ(ExpectedBody("10.0.0.1", "alice", false, "event 7"), bodies[0]);
    EXPECT_EQ(ExpectedBody("0.0.0.0", "<system>", true, "a trace"), bodies[1]);
    EXPECT_EQ(ExpectedBody("0.0.0.0", "<system>", false, "journal"), bodies[2]);
    EXPECT_EQ(0, sink.Lines()[0].level);
    EXPECT_EQ(1, sink.Lines()[1].level);
    EXPECT_EQ(4, sink.Lines()[2].level);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(1, sink.kinds[i]);
        EXPECT_EQ("Zanthor AV for Veltrane", sink.sources[i]);
    }
}

TEST_F(LogWriter, PrefixIsTheUtcDateAndTimeOfTheUserLocale) {
    RecordingSink sink;
    SYSTEMTIME before, after;
    ::GetSystemTime(&before);
    LogPrintf(0, nullptr, 0, FALSE, "x");
    ::GetSystemTime(&after);
    std::string line = sink.Lines().at(0).line;
    std::string body = ExpectedBody("0.0.0.0", "<system>", false, "x");
    // The locale's own short date and its time in 24 hours, with whatever marker it writes.
    auto prefix = [](const SYSTEMTIME& st) {
        char date[512], time[512];
        EXPECT_GT(::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date), 0);
        EXPECT_GT(::GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, &st, nullptr, time, sizeof time), 0);
        return std::string(date) + " " + time + " ";
    };
    EXPECT_TRUE(line == prefix(before) + body || line == prefix(after) + body) << line;
}

TEST_F(LogWriter, PercentSignsInTextsArriveUnchanged) {
    RecordingSink sink;
    std::string user = "%s%d";
    LogPrintf(0, &user, 0, FALSE, "%s", "url %s %d %n");
    EXPECT_EQ(ExpectedBody("0.0.0.0", "%s%d", false, "url %s %d %n"), sink.Bodies().at(0));
}

TEST_F(LogWriter, GatesStopEveryLine) {
    RecordingSink sink;
    theApp.m_bSessionLoggingCapable = 0;
    theApp.m_bLogDebug = 1;
    LogPrintf(0, nullptr, 0, FALSE, "not capable");
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLoggingEnabled = 0;
    LogPrintf(0, nullptr, 0, FALSE, "not enabled");
    WriteLog(1, 0, FALSE, "%s", "not enabled either");
    theApp.m_bLoggingEnabled = 1;
    EXPECT_TRUE(sink.Lines().empty());
    EXPECT_EQ("", ReadDebugLog());
}

TEST_F(LogWriter, DebugFileOnlyInTheServiceWithDebugOnAndNoSink) {
    LogPrintf(0, nullptr, 1, TRUE, "debug off");
    EXPECT_EQ("", ReadDebugLog());

    theApp.m_bLogDebug = 1;
    theApp.m_config.m_bConsole = 1;
    LogPrintf(0, nullptr, 1, TRUE, "console");
    EXPECT_EQ("", ReadDebugLog());

    theApp.m_config.m_bConsole = 0;
    {
        RecordingSink sink;
        LogPrintf(0, nullptr, 1, TRUE, "to the sink");
        EXPECT_EQ(1u, sink.Lines().size());
    }
    EXPECT_EQ("", ReadDebugLog());

    LogPrintf(0, nullptr, 1, TRUE, "first");
    LogPrintf(0, nullptr, 0, FALSE, "second");
    std::string file = ReadDebugLog();
    EXPECT_NE(std::string::npos, file.find(ExpectedBody("0.0.0.0", "<system>", true, "first") + "\r\n"));
    EXPECT_NE(std::string::npos, file.find(ExpectedBody("0.0.0.0", "<system>", false, "second") + "\r\n"));
}

// Many threads with long lines and no sink: every line of the file is whole, and none is lost.
TEST_F(LogWriter, DebugFileLinesOfManyThreadsStayWhole) {
    theApp.m_bLogDebug = 1;
    constexpr int kThreads = 16;
    constexpr int kLines = 100;
    const std::string text(12000, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < kLines; ++n) LogPrintf(0, nullptr, 1, TRUE, "%02d %02d %s end", t, n, text.c_str());
        });
    for (std::thread& thread : threads) thread.join();

    std::istringstream file(ReadDebugLog());
    std::set<std::string> seen;
    int lines = 0;
    for (std::string line; std::getline(file, line); ++lines) {
        ASSERT_FALSE(line.empty()) << lines;
        ASSERT_EQ('\r', line.back()) << lines;
        line.pop_back();
        // "<date> <time> 0.0.0.0\t<system>\t<thread>\tDebug:\tTT NN xxx...x end"
        size_t text_at = line.find("Debug:\t");
        ASSERT_NE(std::string::npos, text_at) << lines;
        const std::string body = line.substr(text_at + 7);
        ASSERT_EQ(6 + text.size() + 4, body.size()) << lines;
        ASSERT_EQ(" " + text + " end", body.substr(5)) << lines;
        seen.insert(body.substr(0, 5));
    }
    EXPECT_EQ(kThreads * kLines, lines);
    EXPECT_EQ(size_t(kThreads * kLines), seen.size());
}

TEST(ModuleDirectory, FitsOrLeavesTheBufferUntouched) {
    std::string folder = TestExecutableFolder();
    char buffer[MAX_PATH];
    ASSERT_TRUE(GetModuleDirectory(buffer, sizeof buffer));
    EXPECT_EQ(folder, buffer);
    std::string tooSmall(folder.size(), 'x');  // one short of the folder and its terminator
    EXPECT_FALSE(GetModuleDirectory(tooSmall.data(), tooSmall.size()));
    EXPECT_EQ(std::string(folder.size(), 'x'), tooSmall);
    EXPECT_TRUE(GetModuleDirectory(buffer, folder.size() + 1));
}

}  // namespace
