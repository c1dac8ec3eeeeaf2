#include "ConfigTestSupport.h"

#include <algorithm>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/UserList.h"

CBlob& CBlob::Dword(DWORD value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(BYTE(value >> (8 * i)));
    return *this;
}

CBlob& CBlob::Byte(BYTE value) {
    bytes.push_back(value);
    return *this;
}

CBlob& CBlob::Text(const std::string& text) {
    Dword(DWORD(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

CBlob& CBlob::Raw(const std::vector<BYTE>& raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
}

CBlob ScanHead(const std::vector<DWORD>& actions13, const std::vector<BYTE>& options6, DWORD heuristicLevel,
               BYTE applyToAll) {
    CBlob b;
    for (DWORD a : actions13) b.Dword(a);
    for (BYTE o : options6) b.Byte(o);
    return b.Dword(heuristicLevel).Byte(applyToAll);
}

void SetEngineReport() {
    CPluginConfig& c = theApp.m_config;
    c.m_nEngineState = ENGINE_NOT_LOADED;  // below every state that a refresh acts on
    c.m_strEngineFolder = "C:\\Plugin\\bin\\";
    c.m_strBasesFolder = "C:\\Plugin\\bin\\Bases\\";
    c.m_lastError.Set(HRESULT(0x80040067), "zntLoad", "Antivirus engine unavailable.");
    theApp.m_strEngineVersion = "8.2.0.14";
    theApp.m_nBasesRecords = 271828;
    theApp.m_basesDate = COleDateTime(45000.75);
    theApp.m_strStatus = "Ready";
}

CBlob EngineReportRows() {
    CBlob e;
    e.Dword(ENGINE_NOT_LOADED).Text("C:\\Plugin\\bin\\").Text("C:\\Plugin\\bin\\Bases\\").Text("8.2.0.14");
    e.Dword(271828).Dword(45000).Dword(0x80040067).Text("zntLoad").Text("Antivirus engine unavailable.");
    return e.Text("Ready");
}

void SetRichSettings() {
    CPluginConfig& c = theApp.m_config;
    const int actions[ACT_COUNT] = {3, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    std::copy(actions, actions + ACT_COUNT, c.m_actions);
    c.m_bScanPacked = 0;
    c.m_bScanArchives = 1;
    c.m_bScanEmailDatabase = 0;
    c.m_bScanEmailPlain = 1;
    c.m_bScanHeuristic = 1;
    c.m_bScanRedundant = 1;
    c.m_nHeuristicLevel = 0x8000;
    c.m_bApplyToAllUsers = 0;
    g_userList.Add("bob", "Bob B.", 0, 0, 0, 3);
    g_userList.Add("Staff", "The staff", 5, 5, 5, -7);
    g_userList.Find("Staff")->AddChild("alice", "", 0, 1, 0, 0);
    g_userList.Add("Zed", "", 0, 1, 0, 0);
    c.m_overrides = {{"http://trusted.example", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1},
                     {"text/plain", OVERRIDE_CONTENT_TYPE, COMPARE_STARTS_WITH, 0}};
    c.m_responses.m_map.clear();
    CResponseTemplate* infected = c.m_responses.GetTemplate(1);
    infected->m_name = "My infected";
    infected->SetTitle(0, "T0 ##VIRUS##");
    infected->SetBody(0, "B0\r\nline");
    infected->SetTitle(1, "T1");
    infected->SetBody(1, "<b>B1</b>");
    CResponseTemplate* denied = c.m_responses.GetTemplate(6);
    denied->m_name = "Denied";
    denied->SetBody(1, "<p>no</p>");
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLoggingEnabled = 0;
    theApp.m_bLogRequestBlocked = 1;
    theApp.m_bLogConfigChanges = 0;
    theApp.m_bLogDatabaseUpdates = 1;
    theApp.m_bLogDebug = 0;
    theApp.m_bLogRequestAllowed = 1;
    UpdaterProxyBlock& b = c.m_proxy.m_block;
    b.bUse = 1;
    b.bAutoDetect = 0;
    b.nPort = 8080;
    b.bBypassLocal = 1;
    b.bRequiresAuth = 1;
    b.bUseNtlm = 0;
    c.m_proxy.SetAddress("proxy.example");
    c.m_proxy.SetPassword("Pa55-w0rd!");
    c.m_proxy.SetLoginName("svc-update");
}

CBlob RichSettingsRows() {
    CBlob e = ScanHead({3, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, {0, 1, 0, 1, 1, 1}, 0x8000, 0);
    e.Dword(3);  // byte order of the names: "Staff", "Zed", "bob"
    e.Text("Staff").Byte(1).Byte(1).Byte(1).Dword(0xFFFFFFF9);
    e.Text("Zed").Byte(1).Byte(0).Byte(0).Dword(0);
    e.Text("bob").Byte(0).Byte(0).Byte(0).Dword(3);
    e.Dword(2);
    e.Text("http://trusted.example").Dword(1).Dword(3).Byte(1);
    e.Text("text/plain").Dword(2).Dword(0).Byte(0);
    e.Dword(2);
    e.Dword(1).Text("My infected").Text("T0 ##VIRUS##").Text("B0\r\nline").Text("T1").Text("<b>B1</b>");
    e.Dword(6).Text("Denied").Text("").Text("").Text("").Text("<p>no</p>");
    e.Dword(1).Dword(0).Dword(1).Dword(0).Dword(1).Dword(0).Dword(1);
    e.Raw({1, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0});
    return e.Text("proxy.example").Text("Pa55-w0rd!").Text("svc-update");
}

InterfacePtr NewInterface() { return InterfacePtr(theApp.InterfaceAdd()); }

std::vector<BYTE> FetchBlob(ZanthorDataScanningInterface* p) {
    DWORD stored = 0xDEADBEEF;
    DWORD size = p->GetConfiguration(nullptr, &stored);
    EXPECT_EQ(size, stored);
    EXPECT_GT(size, 0u);
    EXPECT_LT(size, 0x80000000u);
    if (size == 0 || size >= 0x80000000u) return {};
    // A guard after the buffer shows a write past its end.
    std::vector<BYTE> buffer(size + 16, 0xA5);
    DWORD length = size;
    EXPECT_EQ(DSA_OK, p->GetConfiguration(buffer.data(), &length));
    EXPECT_EQ(size, length);
    EXPECT_TRUE(std::all_of(buffer.begin() + size, buffer.end(), [](BYTE b) { return b == 0xA5; }));
    buffer.resize(size);
    return buffer;
}

void ResetApplication() {
    CPluginConfig& c = theApp.m_config;
    for (int& a : c.m_actions) a = 0;
    c.m_actions[ACT_CLEANED] = ACTION_PASS;
    c.m_bScanSynchronous = 0;
    c.m_bScanPacked = c.m_bScanArchives = c.m_bScanEmailDatabase = c.m_bScanEmailPlain = 1;
    c.m_bScanHeuristic = c.m_bScanRedundant = 0;
    c.m_nHeuristicLevel = 0x2000;
    c.m_bApplyToAllUsers = 1;
    c.m_overrides.clear();
    c.m_responses.m_map.clear();
    theApp.LoadDefaultResponses();
    c.m_proxy = CUpdaterProxy();
    c.m_nEngineState = ENGINE_NONE;
    c.m_nConsoleEngineState = ENGINE_NONE;
    c.m_lastError = CLastError(0x40000, "", "");
    c.m_bConsole = 0;
    c.m_bSelectNewUsers = 0;
    c.m_strEngineFolder.clear();
    c.m_strBasesFolder.clear();
    theApp.m_bSessionLoggingCapable = 0;
    theApp.m_bLoggingEnabled = 1;
    theApp.m_bLogRequestBlocked = theApp.m_bLogDatabaseUpdates = theApp.m_bLogConfigChanges = 1;
    theApp.m_bLogDebug = theApp.m_bLogRequestAllowed = 0;
    theApp.m_nAutoRefresh = 0;
    theApp.m_nEngines = 2;
    theApp.m_nQueues = 0;
    theApp.m_strStatus.clear();
    theApp.m_strEngineVersion = "Unknown";
    theApp.m_nBasesRecords = 0;
    theApp.m_basesDate = COleDateTime();
    g_userList.RemoveAll();
}

void ConfigTest::SetUp() {
    theApp.m_dwHostApiVersion = 2;
    ClearPluginRegistry();
    ResetApplication();
}

void ConfigTest::TearDown() {
    ResetApplication();
    ClearPluginRegistry();
    EXPECT_EQ(0, theApp.m_nInterfaces);
}

void ConfigTest::BecomeConsole(bool bConsole) { theApp.m_config.m_bConsole = bConsole ? 1 : 0; }
