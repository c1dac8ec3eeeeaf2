/*
 * Checks GetResponse, which hands out the block page for a scan result, as HTML for type 1 and as
 * text for type 2. The page is built under a lock from the templates in
 * theApp.m_config.m_responses, kept in the interface object and copied into the caller's buffer.
 * The length argument goes in as the buffer size and comes back as the page length, so it has to
 * be set again before the next call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "PluginTestSupport.h"
#include "SettingsTestSupport.h"

namespace {

const std::string kName = "Zanthor AntiVirus 3.0.5 for Veltrane";

class ResponsePage : public ::testing::Test {
protected:
    void SetUp() override {
        // The templates are global and some tests overwrite them, so a fresh default set is loaded
        // for each test.
        theApp.m_config.m_responses.m_map.clear();
        theApp.LoadDefaultResponses();
        p = theApp.InterfaceAdd();
        ASSERT_NE(nullptr, p);
        p->m_strSource = "http://example.test/x.exe";
        p->m_strUser = "bob";
        // The kind selects the template and the reason, and the name fills in the virus; together
        // they give the last sentence of Text.
        p->m_job.m_result.m_nKind = SCAN_INFECTED;
        p->m_job.m_result.SetName("EICAR");
    }
    void TearDown() override {
        p->Release();
        theApp.m_config.m_responses.m_map.clear();
        EXPECT_EQ(0, theApp.m_nInterfaces);
    }
    std::string Text() const {
        return "Content blocked. " + kName + " blocked http://example.test/x.exe. The file is infected with EICAR";
    }
    ZanthorDataScanningInterface* p = nullptr;
};

// Lengths do not count the closing zero. For a page of n characters, a size of n - 1 fails,
// reports n and leaves the buffer untouched; n succeeds without a zero; a larger size gets one.
TEST_F(ResponsePage, BufferProtocol) {
    const DWORD length = DWORD(Text().size());
    EXPECT_EQ(DSA_ERROR_INVALID_POINTER, p->GetResponse(2, nullptr, nullptr));

    DWORD len = 0;
    // A null buffer only asks for the length, so the size of 0 passed in is not an error.
    EXPECT_EQ(DSA_OK, p->GetResponse(2, nullptr, &len));
    EXPECT_EQ(length, len);

    char buffer[512];
    std::memset(buffer, 'Z', sizeof buffer);
    len = length - 1;
    EXPECT_EQ(DSA_ERROR_BUFFER_TOO_SMALL, p->GetResponse(2, buffer, &len));
    EXPECT_EQ(length, len);
    EXPECT_EQ('Z', buffer[0]);

    len = length;  // no room for the zero: the page alone
    EXPECT_EQ(DSA_OK, p->GetResponse(2, buffer, &len));
    EXPECT_EQ(length, len);
    // This copy has no closing zero, so it must be read with an explicit length.
    EXPECT_EQ(Text(), std::string(buffer, length));
    EXPECT_EQ('Z', buffer[length]);

    len = sizeof buffer;
    EXPECT_EQ(DSA_OK, p->GetResponse(2, buffer, &len));
    EXPECT_EQ(length, len);
    EXPECT_EQ(Text(), std::string(buffer));
    EXPECT_EQ(DSA_OK, p->GetLastResult());  // not stored
}

TEST_F(ResponsePage, OtherTypeGivesTheEmptyText) {
    // One byte has room for the closing zero alone, which is all that the empty text needs.
    char one = 'Z';
    DWORD len = 1;
    EXPECT_EQ(DSA_OK, p->GetResponse(3, &one, &len));
    EXPECT_EQ(0u, len);
    EXPECT_EQ(0, one);
    EXPECT_TRUE(p->m_strHtmlPage.IsEmpty());
    EXPECT_TRUE(p->m_strTextPage.IsEmpty());
}

TEST_F(ResponsePage, PagesAreCachedPerType) {
    char buffer[2048];
    DWORD len = sizeof buffer;
    ASSERT_EQ(DSA_OK, p->GetResponse(1, buffer, &len));
    std::string html(buffer);
    EXPECT_EQ(0u, html.find("<HTML><HEAD><TITLE>Content Blocked - " + kName + "</TITLE></HEAD><BODY"));
    EXPECT_NE(std::string::npos, html.find("Content blocked [EICAR]"));
    EXPECT_EQ(html, p->m_strHtmlPage.ToStdString());

    // Both kinds are changed, yet the HTML page stays the same because it is already cached.
    theApp.m_config.m_responses.GetTemplate(SCAN_INFECTED)->SetBody(0, "changed");
    theApp.m_config.m_responses.GetTemplate(SCAN_INFECTED)->SetBody(1, "changed");
    len = sizeof buffer;
    ASSERT_EQ(DSA_OK, p->GetResponse(1, buffer, &len));
    EXPECT_EQ(html, std::string(buffer));
    len = sizeof buffer;
    ASSERT_EQ(DSA_OK, p->GetResponse(2, buffer, &len));  // this type is built now
    EXPECT_STREQ("changed", buffer);
}

TEST_F(ResponsePage, ReasonFollowsTheResultKind) {
    char buffer[512];
    DWORD len = sizeof buffer;
    p->m_job.m_result.Reset();  // before any scan: an unexpected failure without a name
    ASSERT_EQ(DSA_OK, p->GetResponse(2, buffer, &len));
    EXPECT_EQ("Content blocked. " + kName +
                  " blocked http://example.test/x.exe. There was an unexpected failure scanning file.",
              std::string(buffer));

    // Emptying the cached page forces a rebuild; otherwise the next call would return the failure
    // page again.
    p->m_strTextPage.Empty();
    p->m_job.m_result.m_nKind = SCAN_CLEAN;  // no row, no template
    // GetTemplate adds the missing entry. This kind has no built-in reason, so [##REASON##]
    // becomes [].
    theApp.m_config.m_responses.GetTemplate(SCAN_CLEAN)->SetBody(0, "[##REASON##]");
    len = sizeof buffer;
    ASSERT_EQ(DSA_OK, p->GetResponse(2, buffer, &len));
    EXPECT_STREQ("[]", buffer);

    theApp.m_config.m_responses.m_map.erase(SCAN_CLEAN);
    p->m_strTextPage.Empty();
    len = sizeof buffer;
    ASSERT_EQ(DSA_OK, p->GetResponse(2, buffer, &len));
    EXPECT_EQ(0u, len);
    EXPECT_EQ(1u, theApp.m_config.m_responses.m_map.count(SCAN_CLEAN));  // an empty template was added
}

TEST_F(ResponsePage, WithoutTheLockNoPageIsBuiltOrCached) {
    char buffer[512];
    std::memset(buffer, 'Z', sizeof buffer);
    DWORD len = sizeof buffer;
    {
        // The lock is held only inside this block. The refused call must not cache anything, or
        // the call after the block would return an empty page instead of building the real one.
        CLockHolder holder;
        EXPECT_EQ(DSA_ERROR_NOT_READY, p->GetResponse(2, buffer, &len));
    }
    EXPECT_EQ(0u, len);
    EXPECT_EQ(0, buffer[0]);
    EXPECT_TRUE(p->m_strTextPage.IsEmpty());
    len = sizeof buffer;
    EXPECT_EQ(DSA_OK, p->GetResponse(2, buffer, &len));
    EXPECT_EQ(Text(), std::string(buffer));
}

TEST_F(ResponsePage, LockTracesWithDebugOn) {
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLogDebug = 1;
    RecordingSink sink;
    DWORD len = 0;
    p->m_dwClientAddress = 0x0A000001;
    // Asking for the length already builds and caches the page, so the second call finds it there.
    p->GetResponse(1, nullptr, &len);
    p->GetResponse(1, nullptr, &len);  // cached: no lock
    // TearDown does not reset these flags in this fixture, so they are switched off here, before
    // the assertion that could end the test.
    theApp.m_bLogDebug = 0;
    theApp.m_bSessionLoggingCapable = 0;
    std::vector<std::string> bodies = sink.Bodies();
    ASSERT_EQ(2u, bodies.size());
    EXPECT_EQ(ExpectedBody("10.0.0.1", "bob", true, "Obtaining lock in response page"), bodies[0]);
    EXPECT_EQ(ExpectedBody("10.0.0.1", "bob", true, "Releasing lock in response page"), bodies[1]);
}

}  // namespace
