/*
 * Checks how a list of override rules decides whether a source may go through without a scan. The
 * first tests call the helpers directly: the scheme is stripped from the source, the site is cut
 * out of what remains, and a text is compared with a pattern. The later tests put rules into the
 * global theApp.m_config.m_overrides and call CheckOverrides on an interface object, where
 * DSA_ERROR_OVERRIDE means that a rule matched and DSA_OK that none did. Because that list and the
 * log flags are shared by the whole program, a test must not leave its own values behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/settings/Override.h"
#include "PluginTestSupport.h"
#include "SettingsTestSupport.h"
#include "common/Registry.h"

namespace {

TEST(StripScheme, OnlyWebAndFileTransferSchemes) {
    const struct {
        const char* in;
        const char* out;
        bool removed;
    } cases[] = {
        {"http://a/b", "a/b", true},       {"HTTP://a/b", "a/b", true},     {"hTtP://", "", true},
        {"ftp://a", "a", true},            {"FtP://a", "a", true},          {"https://a/b", "https://a/b", false},
        {"a/http://b", "a/http://b", false}, {"http:/a", "http:/a", false}, {"", "", false},
        {"http://http://a", "http://a", true},
    };
    for (const auto& c : cases) {
        // The output starts as junk so that the cases with nothing to remove also prove that the
        // text is written and not left as it was.
        std::string out = "junk";
        EXPECT_EQ(c.removed, StripScheme(c.in, out)) << c.in;
        EXPECT_EQ(c.out, out) << c.in;
    }
}

// The comparison respects case. For a.exe/b.exe the ending .exe counts although it also occurs
// earlier, so the first hit alone cannot decide. An empty pattern starts, ends and is contained in
// a subject, but equals only an empty one; refusing rules without text is therefore up to the
// caller, as the EmptyPattern cases below expect. A comparison number outside the constants, such
// as 4 or -1, gives false even for equal texts.
TEST(MatchText, Comparisons) {
    const struct {
        const char* subject;
        const char* pattern;
        int comparison;
        bool match;
    } cases[] = {
        {"abcabc", "abc", COMPARE_STARTS_WITH, true},  {"xabc", "abc", COMPARE_STARTS_WITH, false},
        {"ab", "abc", COMPARE_STARTS_WITH, false},     {"xxabcxx", "abc", COMPARE_CONTAINS, true},
        {"xxaBcxx", "abc", COMPARE_CONTAINS, false},   {"a.exe/b.exe", ".exe", COMPARE_ENDS_WITH, true},
        {"a.exe/b", ".exe", COMPARE_ENDS_WITH, false}, {"abc", "xabc", COMPARE_ENDS_WITH, false},
        {"abc", "abc", COMPARE_EQUALS, true},          {"abc", "ABC", COMPARE_EQUALS, false},
        {"abc", "", COMPARE_STARTS_WITH, true},        {"abc", "", COMPARE_CONTAINS, true},
        {"abc", "", COMPARE_ENDS_WITH, true},          {"abc", "", COMPARE_EQUALS, false},
        {"", "", COMPARE_EQUALS, true},                {"abc", "abc", 4, false},
        {"abc", "abc", -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.match, MatchText(c.subject, c.pattern, c.comparison))
            << c.subject << " / " << c.pattern << " / " << c.comparison;
}

TEST(SiteOf, HostPartOfAStrippedSource) {
    const struct {
        const char* stripped;
        const char* site;
    } cases[] = {
        {"trusted.example/path", "trusted.example"},
        {"trusted.example:8080/x", "trusted.example"},
        {"trusted.example\\x", "trusted.example"},
        {"trusted.example", "trusted.example"},
        {"user:pw@trusted.example/x", "trusted.example"},
        {"trusted.example:x@evil.example/", "evil.example"},
        {"a@b@evil.example:81/", "evil.example"},
        {"evil.example?.trusted.example", "evil.example"},
        {"evil.example#.trusted.example", "evil.example"},
        {"evil.example?x@trusted.example/", "evil.example"},
        {"evil.example/x@trusted.example", "evil.example"},
        {"evil.example\\@trusted.example", "evil.example"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.site, SiteOf(c.stripped)) << c.stripped;
}

// The global list holds a rule for evil.example while the list passed in does not, so a lookup in
// the wrong list would turn the results below around.
TEST(MatchOverrides, DecidesOnTheListItIsGiven) {
    const std::list<COverride> given = {{"other.example", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1},
                                        {"trusted.example", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1}};
    theApp.m_config.m_overrides = {{"evil.example", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 1}};
    std::vector<std::string> steps;
    // The callback refers to steps, so steps must outlive it. The later calls pass nullptr, so
    // tracing has to stay optional.
    OverrideTrace trace = [&](const CString& text) { steps.push_back(text.GetString()); };
    EXPECT_TRUE(MatchOverrides(given, "http://trusted.example/a", "", trace));
    EXPECT_EQ("Override matches file so page will be allowed through", steps.back());
    // Two texts come before the rules and two follow for each examined rule: 2 + 2 * 2 = 6.
    EXPECT_EQ(6u, steps.size());
    EXPECT_FALSE(MatchOverrides(given, "http://evil.example/", "", nullptr));
    EXPECT_FALSE(MatchOverrides({}, "http://trusted.example/", "", nullptr));
    // There is no fixture here, so the test empties the global list itself.
    theApp.m_config.m_overrides.clear();
}

// Gives a test one interface object and an empty rule list. Add must come before Check, because
// Check works on the list as it stands at the call, and the order of the Add calls is the order in
// which rules are examined.
class Overrides : public ::testing::Test {
protected:
    void SetUp() override {
        theApp.m_config.m_overrides.clear();
        p = theApp.InterfaceAdd();
        ASSERT_NE(nullptr, p);
        p->m_dwClientAddress = 0x0A000002;
        p->m_strUser = "carol";
    }
    void TearDown() override {
        p->Release();
        theApp.m_config.m_overrides.clear();
        // The trace test turns these global flags on; left set, they would change what later tests
        // log.
        theApp.m_bLogDebug = 0;
        theApp.m_bSessionLoggingCapable = 0;
        // A count other than zero means that an interface added for the test was not given back.
        EXPECT_EQ(0, theApp.m_nInterfaces);
    }
    void Add(const char* location, int type, int comparison, BYTE enabled = 1) {
        theApp.m_config.m_overrides.push_back({location, type, comparison, enabled});
    }
    // Both fields are written on each call, so a content type from an earlier Check cannot carry
    // over; leaving the argument out means the empty text.
    DWORD Check(const char* source, const char* contentType = "") {
        p->m_strSource = source;
        p->m_strContentType = contentType;
        return p->CheckOverrides();
    }
    // A trace line carries the object's address in brackets, so the expected text can only be
    // built at run time and after SetUp has set p. Whole lines are compared, which is why the
    // prefix has to be formatted exactly like the logged one.
    std::string Trace(const std::string& text) const {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "[%p] ", static_cast<void*>(p));
        return ExpectedBody("10.0.0.2", "carol", false, prefix + text);
    }
    ZanthorDataScanningInterface* p = nullptr;
};

struct OverrideCase {
    // Becomes the test's name through the lambda at the end of the table, so it must be unique and
    // hold only letters, digits and underscores.
    const char* name;
    const char* location;
    // Type and comparison are plain numbers so that a case can hold values outside the constants:
    // type 3 and comparison 7 must match nothing.
    int type;
    int comparison;
    const char* source;
    const char* contentType;
    bool match;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class OverrideCases : public Overrides, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(OverrideCases, Decide) {
    const OverrideCase& c = GetParam();
    // This is the only rule in the list, so the result depends on it alone.
    Add(c.location, c.type, c.comparison);
    EXPECT_EQ(c.match ? DSA_ERROR_OVERRIDE : DSA_OK, Check(c.source, c.contentType));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverrideCases,
    ::testing::Values(
        OverrideCase{"SecureSchemeNeverMatches", "trusted.example", 1, COMPARE_EQUALS, "https://trusted.example/", "", false},
        OverrideCase{"NoSchemeNeverMatches", "trusted.example", 1, COMPARE_EQUALS, "trusted.example/", "", false},
        OverrideCase{"UpperCaseScheme", "trusted.example", 1, COMPARE_EQUALS, "HTTP://trusted.example/a", "", true},
        OverrideCase{"MixedCaseFileTransfer", "trusted.example", 1, COMPARE_EQUALS, "FtP://trusted.example/a", "", true},
        OverrideCase{"SiteComparedWithCase", "trusted.example", 1, COMPARE_EQUALS, "http://Trusted.example/", "", false},
        OverrideCase{"SiteStopsAtPort", "trusted.example", 1, COMPARE_EQUALS, "http://trusted.example:8080/x", "", true},
        OverrideCase{"SiteStopsAtBackslash", "trusted.example", 1, COMPARE_EQUALS, "http://trusted.example\\x", "", true},
        OverrideCase{"SiteWithoutSeparators", "trusted.example", 1, COMPARE_EQUALS, "http://trusted.example", "", true},
        OverrideCase{"LocationWithScheme", "http://trusted.example", 1, COMPARE_EQUALS, "http://trusted.example/", "", true},
        OverrideCase{"ContentTypeWithScheme", "ftp://text/plain", 2, COMPARE_EQUALS, "http://a/", "text/plain", true},
        OverrideCase{"ContentTypeMiss", "text/plain", 2, COMPARE_EQUALS, "http://a/", "text/html", false},
        OverrideCase{"EmptyContentTypeIsTheEmptyText", "text/plain", 2, COMPARE_STARTS_WITH, "http://a/", "", false},
        // A rule without text matches nothing, whatever it would be compared with.
        OverrideCase{"EmptyPatternEndsWith", "", 0, COMPARE_ENDS_WITH, "http://a/x.exe", "", false},
        OverrideCase{"EmptyPatternStartsWith", "", 0, COMPARE_STARTS_WITH, "http://a/x.exe", "", false},
        OverrideCase{"EmptyPatternContainedInSite", "", 1, COMPARE_CONTAINS, "http://a/x.exe", "", false},
        OverrideCase{"EmptyPatternEqualsEmptyContentType", "", 2, COMPARE_EQUALS, "http://a/", "", false},
        OverrideCase{"BareSchemeIsAnEmptyPattern", "http://", 0, COMPARE_ENDS_WITH, "http://a/x.exe", "", false},
        OverrideCase{"FileNameIsTheWholeStrippedSource", "host/path", 0, COMPARE_STARTS_WITH, "http://host/path/f.exe", "", true},
        OverrideCase{"ExtensionMatchesAnyAddress", ".exe", 0, COMPARE_ENDS_WITH, "http://a/x.exe?y=.exe", "", true},
        OverrideCase{"FileNameNotOnlyLastElement", "f.exe", 0, COMPARE_EQUALS, "http://host/f.exe", "", false},
        OverrideCase{"BorrowByUserInformation", "trusted.example", 1, COMPARE_EQUALS, "http://trusted.example:x@evil.example/", "", false},
        OverrideCase{"BorrowByQuery", ".trusted.example", 1, COMPARE_ENDS_WITH, "http://evil.example?.trusted.example", "", false},
        OverrideCase{"BorrowByFragment", ".trusted.example", 1, COMPARE_ENDS_WITH, "http://evil.example#.trusted.example", "", false},
        OverrideCase{"BorrowByQueryHoldingAt", "trusted.example", 1, COMPARE_EQUALS, "http://evil.example?x@trusted.example/", "", false},
        OverrideCase{"GenuineUserInformation", "trusted.example", 1, COMPARE_EQUALS, "http://user:pw@trusted.example/", "", true},
        OverrideCase{"UnknownType", "a", 3, COMPARE_CONTAINS, "http://a/", "a", false},
        OverrideCase{"UnknownComparison", "a", 1, 7, "http://a/", "", false}),
    [](const ::testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.name); });

TEST_F(Overrides, EmptyOrDisabledListsNeverMatch) {
    EXPECT_EQ(DSA_OK, Check("http://a/"));
    Add("a", OVERRIDE_SITE_NAME, COMPARE_EQUALS, 0);
    EXPECT_EQ(DSA_OK, Check("http://a/"));
}

// A key without values loads as an enabled ends-with rule without text; streams are still scanned.
TEST_F(Overrides, DamagedRegistryOverrideMatchesNothing) {
    ClearPluginRegistry();
    // The unrelated value serves only to create the key: Override0 exists, but the fields of a
    // rule are missing and take their load defaults.
    RegWriteDWORD(HKEY_LOCAL_MACHINE, (std::string(kPluginKey) + "\\Custom Overrides\\Override0").c_str(), "Unrelated",
                  1);
    theApp.LoadSettings();
    // The settings are in memory by now, and the registry is emptied before the assertions because
    // a failing one ends the test at once.
    ClearPluginRegistry();
    ASSERT_EQ(1u, theApp.m_config.m_overrides.size());
    // Without this check a rule loaded as disabled would let the next expectation pass for the
    // wrong reason.
    ASSERT_EQ(1, theApp.m_config.m_overrides.front().m_bEnabled);
    EXPECT_EQ(DSA_OK, Check("http://a.example/setup.exe", "application/octet-stream"));
    Add("setup.exe", OVERRIDE_FILE_NAME, COMPARE_ENDS_WITH);  // a sound rule after it still applies
    EXPECT_EQ(DSA_ERROR_OVERRIDE, Check("http://a.example/setup.exe"));
}

// The traces are compared whole and in order, which fixes the rules that are examined. The
// disabled rule leaves no text, the next four leave two texts each and the last is not reached;
// with the two opening texts that makes ten.
TEST_F(Overrides, TracesAndTheFirstMatchDecides) {
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLogDebug = 1;
    Add("disabled", OVERRIDE_FILE_NAME, COMPARE_CONTAINS, 0);
    Add("other.example", OVERRIDE_SITE_NAME, COMPARE_EQUALS);
    Add("text/html", OVERRIDE_CONTENT_TYPE, COMPARE_EQUALS);
    // An unknown type is traced and passed over, and the search goes on with the next rule.
    Add("a", 9, COMPARE_EQUALS);
    Add("ftp://a%41", OVERRIDE_FILE_NAME, COMPARE_CONTAINS);
    Add("a", OVERRIDE_FILE_NAME, COMPARE_CONTAINS);  // also matches, never examined
    RecordingSink sink;
    // In the traces %41 appears as A and the plus sign as a blank, so a%41+b is logged as aA b.
    EXPECT_EQ(DSA_ERROR_OVERRIDE, Check("HTTP://x.example/a%41+b", "text/plain"));
    const std::vector<std::string> expected = {
        Trace("Checking Overrides for HTTP://x.example/aA b"),
        Trace("Parsed out useable without URL (x.example/aA b)"),
        Trace("Parsed out override (other.example) vs original (other.example)"),
        Trace("Override does not match site so page will be scanned"),
        Trace("Parsed out override (text/html) vs original (text/html)"),
        Trace("Override does not match content type so page will be scanned"),
        Trace("Parsed out override (a) vs original (a)"),
        Trace("Override is of an unrecognised type"),
        Trace("Parsed out override (aA) vs original (ftp://aA)"),
        Trace("Override matches file so page will be allowed through"),
    };
    EXPECT_EQ(expected, sink.Bodies());
    EXPECT_EQ(1, sink.Lines()[0].level);

    // Earlier lines are dropped so that the checks below see only what the next Check logs.
    sink.Clear();
    theApp.m_config.m_overrides.clear();
    Add("x.example", OVERRIDE_SITE_NAME, COMPARE_EQUALS);
    Add("text/plain", OVERRIDE_CONTENT_TYPE, COMPARE_EQUALS);
    EXPECT_EQ(DSA_ERROR_OVERRIDE, Check("http://x.example/", "text/plain"));
    EXPECT_EQ(Trace("Override matches file so page will be allowed through"), sink.Bodies().back());
    sink.Clear();
    // With the site rule gone, the content type rule decides; in the check above it matched as
    // well but stood second.
    theApp.m_config.m_overrides.pop_front();
    EXPECT_EQ(DSA_ERROR_OVERRIDE, Check("http://x.example/", "text/plain"));
    EXPECT_EQ(Trace("Override matches content type so page will be allowed through"), sink.Bodies().back());

    sink.Clear();  // a source that is not checked: the first two traces only
    EXPECT_EQ(DSA_OK, Check("https://x.example/", "text/plain"));
    // The extra parentheses keep the commas between the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ((std::vector<std::string>{Trace("Checking Overrides for https://x.example/"),
                                        Trace("Parsed out useable without URL (https://x.example/)")}),
              sink.Bodies());
}

}  // namespace
