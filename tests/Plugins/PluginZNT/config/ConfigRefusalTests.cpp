// Blobs that end early or are damaged are refused whole by the service: nothing is applied,
// nothing saved; a complete blob still gives the registry that it always gave.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/UserList.h"

namespace {

// Rich settings with templates whose names need stand-in keys: none, a backslash, two names
// that differ in letter case only, and a real name that takes the first stand-in's place.
void SetRichSettingsWithOddNames() {
    SetRichSettings();
    CResponseTemplateMap& r = theApp.m_config.m_responses;
    r.GetTemplate(2)->m_name = "(template 5)";
    r.GetTemplate(7)->m_name = "";
    r.GetTemplate(3)->m_name = "a\\b";
    r.GetTemplate(4)->m_name = "Same";
    r.GetTemplate(5)->m_name = "same";
    r.GetTemplate(5)->SetBody(0, "five");
}

std::vector<BYTE> RichServiceBlob() {
    SetRichSettingsWithOddNames();
    SetEngineReport();
    return FetchBlob(NewInterface().get());
}

// The export of a save of RichServiceBlob, as the save wrote it before the settings were read
// into a scratch state and saved from a prepared plan.
const char kRichRegistry[] = R"([]
"EngineFolder"=1:00
"Engines"=4:02000000
"HandleAccessDenied"=4:02000000
"HandleCancelled"=4:01000000
"HandleCleaned"=4:02000000
"HandleCorrupted"=4:02000000
"HandleInfected"=4:00000000
"HandleNotScanned"=4:02000000
"HandlePasswordProtected"=4:00000000
"HandleSuspicious"=4:01000000
"HandleUnexpectedFailure"=4:00000000
"HandleUnknown"=4:01000000
"HeuristicLevel"=4:00800000
"Queues"=4:00000000
"ScanArchives"=4:00000000
"ScanEmailDatabase"=4:00000000
"ScanEmailPlain"=4:00000000
"ScanHeuristic"=4:01000000
"ScanPacked"=4:00000000
"ScanRedundant"=4:01000000
"ScanSynchronous"=4:00000000
"ViralHandling"=4:03000000
[\AccessRights]
"Apply to all users"=4:00000000
[\AccessRights\Receipient0]
"Description"=1:00
"Group"=4:01000000
"Name"=1:537461666600
"State"=4:01000000
[\AccessRights\Receipient1]
"Description"=1:00
"Group"=4:00000000
"Name"=1:5a656400
"State"=4:01000000
[\AccessRights\Receipient2]
"Description"=1:00
"Group"=4:00000000
"Name"=1:626f6200
"State"=4:00000000
[\Custom Overrides]
[\Custom Overrides\Override0]
"Comparison"=4:03000000
"Enabled"=4:01000000
"Location"=1:687474703a2f2f747275737465642e6578616d706c6500
"Type"=4:01000000
[\Custom Overrides\Override1]
"Comparison"=4:00000000
"Enabled"=4:00000000
"Location"=1:746578742f706c61696e00
"Type"=4:02000000
[\Custom Responses]
[\Custom Responses\(template 5)]
"Code"=4:02000000
"Descript"=1:2874656d706c61746520352900
"HTML Body"=1:00
"HTML Header"=1:00
"Text Body"=1:00
"Text Header"=1:00
[\Custom Responses\(template 5) 2]
"Code"=4:05000000
"Descript"=1:73616d6500
"HTML Body"=1:00
"HTML Header"=1:00
"Text Body"=1:6669766500
"Text Header"=1:00
[\Custom Responses\(template 7)]
"Code"=4:07000000
"Descript"=1:00
"HTML Body"=1:00
"HTML Header"=1:00
"Text Body"=1:00
"Text Header"=1:00
[\Custom Responses\Denied]
"Code"=4:06000000
"Descript"=1:44656e69656400
"HTML Body"=1:3c703e6e6f3c2f703e00
"HTML Header"=1:00
"Text Body"=1:00
"Text Header"=1:00
[\Custom Responses\My infected]
"Code"=4:01000000
"Descript"=1:4d7920696e66656374656400
"HTML Body"=1:3c623e42313c2f623e00
"HTML Header"=1:543100
"Text Body"=1:42300d0a6c696e6500
"Text Header"=1:54302023235649525553232300
[\Custom Responses\Same]
"Code"=4:04000000
"Descript"=1:53616d6500
"HTML Body"=1:00
"HTML Header"=1:00
"Text Body"=1:00
"Text Header"=1:00
[\Custom Responses\a/b]
"Code"=4:03000000
"Descript"=1:615c6200
"HTML Body"=1:00
"HTML Header"=1:00
"Text Body"=1:00
"Text Header"=1:00
[\Logging]
"Enabled"=4:00000000
"Options"=4:1a000000
[\UpdaterProxySettings]
"Address"=1:70726f78792e6578616d706c6500
"AutoDetect"=4:00000000
"BypassLocal"=4:01000000
"LoginName"=1:7376632d75706461746500
"Password"=3:sealed Pa55-w0rd!
"Port"=4:901f0000
"RequiresAuth"=4:01000000
"Use"=4:01000000
"UseNtlm"=4:01000000
)";

}  // namespace

using ConfigRefusal = ConfigTest;

TEST_F(ConfigRefusal, CompleteBlobGivesTheRegistryOfBefore) {
    const std::vector<BYTE> blob = RichServiceBlob();
    ResetApplication();
    ClearPluginRegistry();
    InterfacePtr p = NewInterface();
    ASSERT_EQ(DSA_OK, p->SetConfiguration(blob.data(), DWORD(blob.size())));
    EXPECT_EQ(kRichRegistry, PluginRegistryExport());
    // The live settings are the blob's: a new blob of them starts with the same section A.
    theApp.m_config.m_nEngineState = ENGINE_NOT_LOADED;
    const std::vector<BYTE> again = FetchBlob(NewInterface().get());
    const size_t settingsSize = blob.size() - EngineReportRows().bytes.size();
    ASSERT_GE(again.size(), settingsSize);
    EXPECT_TRUE(std::equal(blob.begin(), blob.begin() + settingsSize, again.begin()));
}

// Every cut of section A, at each row boundary and inside each row, down to the first byte:
// the service refuses it with DSA_ERROR_FAILED and one line, and the live settings and the
// registry stay as the last whole blob left them.
TEST_F(ConfigRefusal, EveryCutOfTheSettingsIsRefusedAndChangesNothing) {
    const std::vector<BYTE> blob = RichServiceBlob();
    BecomeConsole(true);
    const size_t settingsSize = FetchBlob(NewInterface().get()).size();  // section A alone
    ASSERT_LT(settingsSize, blob.size());
    ResetApplication();
    theApp.m_bSessionLoggingCapable = 1;
    theApp.SaveSettings();
    const std::string registry = PluginRegistryExport();
    InterfacePtr p = NewInterface();
    const std::vector<BYTE> live = FetchBlob(p.get());
    RecordingSink sink;

    for (size_t cut = 1; cut < settingsSize; ++cut) {
        SCOPED_TRACE(cut);
        sink.Clear();
        ASSERT_EQ(DSA_ERROR_FAILED, p->SetConfiguration(blob.data(), DWORD(cut)));
        ASSERT_EQ(DSA_ERROR_FAILED, p->GetLastResult());
        const std::vector<std::string> lines = sink.Bodies();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(ExpectedBody("0.0.0.0", "<system>", false, "A damaged configuration was refused: nothing was changed"),
                  lines[0]);
        EXPECT_EQ(1, sink.Lines()[0].level);
        ASSERT_EQ(live, FetchBlob(p.get()));
    }
    EXPECT_EQ(registry, PluginRegistryExport());
    // Section A whole is a whole blob for the service.
    EXPECT_EQ(DSA_OK, p->SetConfiguration(blob.data(), DWORD(settingsSize)));
}

// A count of rows that the rest of the blob cannot hold fails the read, even where the rows
// that are there read whole.
TEST_F(ConfigRefusal, CountBeyondTheDataIsRefused) {
    CBlob b = ScanHead({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0}, 0x1000, 0);
    b.Dword(0).Dword(0x10000).Text("a.example").Dword(1).Dword(1).Byte(1).Dword(0);
    for (int i = 0; i < 7; ++i) b.Dword(1);
    b.Raw(std::vector<BYTE>(24, 0)).Text("px").Text("").Text("");
    InterfacePtr p = NewInterface();
    EXPECT_EQ(DSA_ERROR_FAILED, p->SetConfiguration(b.bytes.data(), DWORD(b.bytes.size())));
    EXPECT_TRUE(theApp.m_config.m_overrides.empty());
    EXPECT_EQ(0, theApp.m_config.m_actions[ACT_MODE]);
}
