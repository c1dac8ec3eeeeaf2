/*
 * Builds expected configuration blobs byte by byte and puts the global theApp into the state they
 * describe, so that tests can compare what an interface object returns with rows written by hand.
 * State and rows come in pairs that must change together: SetEngineReport with EngineReportRows,
 * and the rich settings with RichSettingsRows. Since the state is global, the fixture resets it
 * before and after each test.
 */
#include "ConfigTestSupport.h"

#include <algorithm>

#include "Plugins/PluginZNT/PluginZNT.h"

CBlob& CBlob::Dword(DWORD value) {
    // Least significant byte first, whatever the host's own order: 0x1F90 becomes 90 1F 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(BYTE(value >> (8 * i)));
    return *this;
}

CBlob& CBlob::Byte(BYTE value) {
    bytes.push_back(value);
    return *this;
}

CBlob& CBlob::Text(const std::string& text) {
    // The length counts bytes without a terminator: "px" gives 02 00 00 00 70 78, and an empty
    // text is four zero bytes.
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
    // The list sizes are not checked here; 13 actions and 6 options make a head of 52 + 6 + 4 + 1
    // = 63 bytes.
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
    // The date row carries whole days only: 45000.75 in the application becomes 45000.
    e.Dword(271828).Dword(45000).Dword(0x80040067).Text("zntLoad").Text("Antivirus engine unavailable.");
    return e.Text("Ready");
}

CBlob RichSettingsRows() {
    CBlob e = ScanHead({3, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, {0, 0, 0, 0, 1, 1}, 0x8000, 0);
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
    e.Dword(1).Dword(0).Dword(0).Dword(0).Dword(1).Dword(1).Dword(1);
    // These 24 bytes go in without a length; 90 1F at offset 8 is 8080, low byte first.
    e.Raw({1, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0});
    return e.Text("proxy.example").Text("Pa55-w0rd!").Text("svc-update");
}

InterfacePtr NewInterface() { return InterfacePtr(theApp.InterfaceAdd()); }

std::vector<BYTE> FetchBlob(ZanthorDataScanningInterface* p) {
    // A value no real size would have, so a sizing call that leaves the length unwritten fails the
    // comparison below.
    DWORD stored = 0xDEADBEEF;
    DWORD size = p->GetConfiguration(nullptr, &stored);
    EXPECT_EQ(size, stored);
    EXPECT_GT(size, 0u);
    EXPECT_LT(size, 0x80000000u);
    // The EXPECT lines above do not stop the function, so an error code must be kept from becoming
    // a buffer size.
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

void ConfigTest::SetUp() {
    theApp.m_dwHostApiVersion = 2;
    ClearPluginRegistry();
    ResetApplication();
}

void ConfigTest::TearDown() {
    ResetApplication();
    ClearPluginRegistry();
    // Interface objects held in a test's body are released before TearDown runs, so a count left
    // here is a leak.
    EXPECT_EQ(0, theApp.m_nInterfaces);
}

void ConfigTest::BecomeConsole(bool bConsole) { theApp.m_config.m_bConsole = bConsole ? 1 : 0; }
