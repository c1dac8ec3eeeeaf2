// The blob as the writer lays it out: every row checked byte by byte, and the sizing pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/UserList.h"

namespace {

// The settings part of an application with every setting at its default and the ten built-in templates.
CBlob DefaultSettingsRows() {
    CBlob e = ScanHead({0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}, 0x2000, 1);
    e.Dword(0);  // users
    e.Dword(0);  // overrides
    const std::map<UINT, CResponseTemplate>& map = theApp.m_config.m_responses.m_map;
    e.Dword(10);
    for (UINT code = 1; code <= 10; ++code) {
        const CResponseTemplate& t = map.at(code);
        e.Dword(code).Text(t.m_name.ToStdString());
        e.Text(t.m_title[0].ToStdString()).Text(t.m_body[0].ToStdString());
        e.Text(t.m_title[1].ToStdString()).Text(t.m_body[1].ToStdString());
    }
    e.Dword(0).Dword(1).Dword(1).Dword(1).Dword(1).Dword(0).Dword(0);  // the logging switches
    // Use 0, auto-detect 1, filler, address slot, port 80, login and password slots, three flags, filler.
    e.Raw({0, 1, 0, 0, 0, 0, 0, 0, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return e.Text("localhost").Text("").Text("");
}

using ConfigBlob = ConfigTest;

TEST_F(ConfigBlob, ServiceBlobOfTheDefaultsHoldsEveryRow) {
    ASSERT_EQ(10u, theApp.m_config.m_responses.m_map.size());
    ASSERT_FALSE(theApp.m_config.m_responses.m_map.at(1).m_name.IsEmpty());  // the string table is there
    SetEngineReport();
    InterfacePtr p = NewInterface();
    ASSERT_TRUE(p);

    std::vector<BYTE> blob = FetchBlob(p.get());

    EXPECT_EQ(DefaultSettingsRows().Append(EngineReportRows()).bytes, blob);
    EXPECT_EQ(blob.size(), p->GetConfiguration(nullptr, nullptr));
}

TEST_F(ConfigBlob, ConsoleBlobEndsAfterTheProxyTexts) {
    SetRichSettings();
    SetEngineReport();
    BecomeConsole(true);
    InterfacePtr p = NewInterface();
    ASSERT_TRUE(p);

    EXPECT_EQ(RichSettingsRows().bytes, FetchBlob(p.get()));
}

TEST_F(ConfigBlob, EmptyListsWriteTheirCountsAlone) {
    theApp.m_config.m_responses.m_map.clear();
    BecomeConsole(true);
    InterfacePtr p = NewInterface();
    ASSERT_TRUE(p);

    CBlob e = ScanHead({0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}, 0x2000, 1);
    e.Dword(0).Dword(0).Dword(0);
    e.Dword(0).Dword(1).Dword(1).Dword(1).Dword(1).Dword(0).Dword(0);
    e.Raw({0, 1, 0, 0, 0, 0, 0, 0, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    e.Text("localhost").Text("").Text("");
    EXPECT_EQ(e.bytes, FetchBlob(p.get()));
}

TEST_F(ConfigBlob, RealPassWithoutLengthOrWithAShortBuffer) {
    SetEngineReport();
    InterfacePtr p = NewInterface();
    ASSERT_TRUE(p);
    const std::vector<BYTE> full = DefaultSettingsRows().Append(EngineReportRows()).bytes;

    // No length: capacity 0, nothing written, and still success.
    std::vector<BYTE> buffer(full.size(), 0xCC);
    EXPECT_EQ(DSA_OK, p->GetConfiguration(buffer.data(), nullptr));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](BYTE b) { return b == 0xCC; }));

    // One byte short: the status text ("Ready") no longer fits, its length still does.
    DWORD length = DWORD(full.size() - 1);
    EXPECT_EQ(DSA_OK, p->GetConfiguration(buffer.data(), &length));
    EXPECT_EQ(full.size() - 1, length);
    EXPECT_TRUE(std::equal(full.begin(), full.end() - 5, buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.end() - 5, buffer.end(), [](BYTE b) { return b == 0xCC; }));
}

TEST_F(ConfigBlob, RefreshComesBetweenTheRecordCountAndTheDate) {
    // A ready state without a bound engine: the refresh finds no version and no bases.
    theApp.m_config.m_nEngineState = ENGINE_READY;
    theApp.m_strEngineVersion = "1.2.3.4";
    theApp.m_nBasesRecords = 77;
    theApp.m_basesDate = COleDateTime(40000.0);
    InterfacePtr p = NewInterface();
    ASSERT_TRUE(p);

    CBlob e = DefaultSettingsRows();
    e.Dword(ENGINE_READY).Text("").Text("").Text("1.2.3.4").Dword(77);
    // The status text, worded by the same refresh.
    e.Dword(0).Dword(0x40000).Text("").Text("").Text("Antivirus engine has no valid bases. An update is needed.");
    std::vector<BYTE> buffer(e.bytes.size() + 64, 0xCC);
    DWORD length = DWORD(buffer.size());
    ASSERT_EQ(DSA_OK, p->GetConfiguration(buffer.data(), &length));

    EXPECT_TRUE(std::equal(e.bytes.begin(), e.bytes.end(), buffer.begin()));
    EXPECT_EQ(0xCC, buffer[e.bytes.size()]);
    EXPECT_EQ("Unknown", theApp.m_strEngineVersion);
    EXPECT_EQ(0, theApp.m_nBasesRecords);
}

}  // namespace
