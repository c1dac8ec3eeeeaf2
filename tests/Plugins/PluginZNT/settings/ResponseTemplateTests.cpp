/*
 * Checks the templates behind the block pages, from the single text up to the set stored in the
 * registry. Texts are cleaned of document tags when they are set, filled with values when a page
 * is formatted, and wrapped in a full HTML document for the HTML kind. The later tests load the
 * built-in defaults into the global theApp.m_config.m_responses and check how missing, changed and
 * additional templates are treated. In these template calls kind 0 is text and kind 1 is HTML.
 */
#include <gtest/gtest.h>

#include <string>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/settings/BuiltInResponses.h"
#include "Plugins/PluginZNT/settings/ResponseTemplate.h"
#include "PluginTestSupport.h"
#include "common/RegKeyEnum.h"
#include "common/Registry.h"

// Declared outside the unnamed namespace, where it would get internal linkage and not refer to the
// module's function. With C linkage the linker does not check the parameters, so they must be kept
// equal to the definition by hand.
extern "C" int PlugStart(int nConsole, int nNotFirstRun);

namespace {

const std::string kName = "Zanthor AntiVirus 3.0.5 for Veltrane";

struct TagCase {
    const char* name;
    const char* in;
    const char* out;
};

class TagRule : public ::testing::TestWithParam<TagCase> {};

// A tag goes when html, head, title or body, in upper or lower case, follows its opening bracket,
// its slash or a blank. The word only has to begin there, so HEADER is removed while XHTML stays,
// and a title attribute is enough to lose a link's opening tag. Text between tags is kept.
TEST_P(TagRule, RemovesOnlyDocumentTags) {
    EXPECT_STREQ(GetParam().out, ApplyTagRule(GetParam().in).GetString());
}

// A tag ends at the next closing bracket, whatever lies between: from <p>a</p><body x <b>y the
// part <body x <b> is cut and y remains. Without a closing bracket the rest stays as it is. In
// <<BODY>HTML>x the inner tag goes first, which leaves <HTML>x, and the tag formed that way is
// removed too.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagRule,
    ::testing::Values(
        TagCase{"LowerCaseDocumentAroundHeading", "<html><body><h1>Hello</h1></body></html>", "<h1>Hello</h1>"},
        TagCase{"TitleInsideHead", "<head><title>Blocked</title></head>", "Blocked"},
        TagCase{"AttributesAndMixedCase", "<BoDy class=\"x\">a</bOdY >", "a"},
        TagCase{"WordContinuedIsRemovedToo", "<HEADER>x</HEADER>", "x"},
        TagCase{"WordWithoutBlankBeforeItStays", "<XHTML>x", "<XHTML>x"},
        TagCase{"AnyTagWithTitleAfterABlank", "<a title=\"t\" href=\"u\">link</a>", "link</a>"},
        TagCase{"TagReachesTheNextClose", "<p>a</p><body x <b>y", "<p>a</p>y"},
        TagCase{"OpenBracketWithoutCloseEndsTheScan", "<p>a</p><body x", "<p>a</p><body x"},
        TagCase{"UnclosedAfterKeptText", "ok <HTML", "ok <HTML"},
        TagCase{"RemovalJoiningANewTagIsSeenAgain", "<<BODY>HTML>x", "x"},
        TagCase{"OrdinaryMarkupStays", "<P><b>bold</b><HR>", "<P><b>bold</b><HR>"},
        TagCase{"EmptyText", "", ""}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

// Texts for kind 0 are stored as given, while an HTML body passes through the tag rule. A null
// text title is stored as the empty text, unlike a null HTML body.
TEST(ResponseTemplate, SetTextsByKind) {
    CResponseTemplate t(4, "Name");
    t.SetTitle(0, "<html>plain stays</html>");
    EXPECT_STREQ("<html>plain stays</html>", t.m_title[0]);
    t.SetTitle(0, nullptr);
    EXPECT_STREQ("", t.m_title[0]);
    t.SetBody(1, "<body>x</body>");
    EXPECT_STREQ("x", t.m_body[1]);
    t.SetBody(1, nullptr);  // a null HTML text leaves it
    EXPECT_STREQ("x", t.m_body[1]);
    // Kinds other than 0 and 1 are ignored when setting; the checks that follow make sure that
    // neither call wrote into a neighbouring text.
    t.SetBody(2, "ignored");
    t.SetTitle(-1, "ignored");
    EXPECT_STREQ("x", t.m_body[1]);
    EXPECT_STREQ("", t.m_body[0]);
    EXPECT_STREQ("", t.m_title[1]);
    // Without a record the stored text comes back, HTML only for kind 1.
    t.SetBody(0, "text ##VIRUS##");
    EXPECT_STREQ("text ##VIRUS##", t.FormatBody(nullptr, 0));
    // When formatting, an unknown kind is not refused but falls back to the text body.
    EXPECT_STREQ("text ##VIRUS##", t.FormatBody(nullptr, 7));
    EXPECT_STREQ("x", t.FormatBody(nullptr, 1));
}

// Looking up a missing id adds an empty template under it, so GetTemplate changes the map and its
// result can be used without a null check.
TEST(ResponseTemplateMap, GetSetAndFormatResponse) {
    CResponseTemplateMap map;
    CResponseTemplate* got = map.GetTemplate(6);
    ASSERT_EQ(1u, map.m_map.count(6));
    EXPECT_EQ(6u, got->m_id);
    EXPECT_TRUE(got->m_name.IsEmpty());

    CResponseTemplate t(99, "Other");
    t.SetBody(0, "body");
    map.SetTemplate(2, t);  // stored under 2 whatever its own id
    map.SetTemplate(2, t);
    // The entries are 6, added by the lookup, and 2; the second SetTemplate replaced the first and
    // added nothing.
    EXPECT_EQ(2u, map.m_map.size());
    EXPECT_STREQ("Other", map.GetTemplate(2)->m_name);

    CResponseSubst s;
    CString out("unchanged");
    // An unknown kind still returns true but leaves the output alone, so the result does not tell
    // whether a page was written.
    EXPECT_TRUE(map.FormatResponse(2, 3, &s, &out));
    EXPECT_STREQ("unchanged", out);
    EXPECT_TRUE(map.FormatResponse(2, 0, &s, &out));
    EXPECT_STREQ("body", out);
}

struct SubstCase {
    const char* name;
    const char* body;
    CResponseSubst s;
    const char* out;
};

// Plugin name and percentage are the same in all cases; PN and 100% in an expected text come from
// here.
CResponseSubst Subst(const char* source, const char* user, const char* reason, const char* category) {
    CResponseSubst s;
    s.m_strPluginName = "PN";
    s.m_strDataSource = source;
    s.m_strUserName = user;
    s.m_strReason = reason;
    s.m_strPercentage = "100%";
    s.m_strCategory = category;
    return s;
}

class Placeholders : public ::testing::TestWithParam<SubstCase> {};

// Placeholders are filled one kind after another: plugin name, data source, user name, reason,
// percentage, category, virus. An inserted value is not searched again for its own placeholder,
// but the later kinds do see it.
TEST_P(Placeholders, FilledOnceInOrder) {
    CResponseTemplate t(1);
    t.SetBody(0, GetParam().body);
    EXPECT_STREQ(GetParam().out, t.FormatBody(&GetParam().s, 0));
}

// The order explains the results. A user name of ##REASON## ends up as the reason, because reasons
// are filled after user names, while ##PLUGINNAME## inside a source stays, as its turn is over.
// ##VIRUS## takes the category value: with the category c##VIRUS##, ##CATEGORY## first becomes
// c##VIRUS##, and filling the virus then gives c followed by c##VIRUS##, so cc##VIRUS##.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placeholders,
    ::testing::Values(
        SubstCase{"AllSeven", "##PLUGINNAME##|##DATASOURCE##|##USERNAME##|##REASON##|##PERCENTAGE##|##CATEGORY##|##VIRUS##",
                  Subst("src", "usr", "why", "cat"), "PN|src|usr|why|100%|cat|cat"},
        SubstCase{"EveryOccurrence", "##USERNAME##,##USERNAME##", Subst("", "u", "", ""), "u,u"},
        SubstCase{"SourceHoldingItsOwnPlaceholderIsInsertedOnce", "[##DATASOURCE##]",
                  Subst("a##DATASOURCE##b", "", "", ""), "[a##DATASOURCE##b]"},
        SubstCase{"SourceHoldingVirusGetsTheCategory", "##DATASOURCE##", Subst("x##VIRUS##y", "", "", "EICAR"),
                  "xEICARy"},
        SubstCase{"SourceHoldingAnEarlierPlaceholderStays", "##DATASOURCE##", Subst("##PLUGINNAME##", "", "", ""),
                  "##PLUGINNAME##"},
        SubstCase{"UserHoldingReasonIsFilled", "##USERNAME##", Subst("", "##REASON##", "why", ""), "why"},
        SubstCase{"ReasonVirusIsTheCategory", "##REASON##", Subst("", "", "infected with ##VIRUS##", "W32.X"),
                  "infected with W32.X"},
        SubstCase{"CategoryHoldingVirusIsFilledOnce", "##CATEGORY##", Subst("", "", "", "c##VIRUS##"),
                  "cc##VIRUS##"},
        SubstCase{"EmptyFieldRemovesThePlaceholder", "a##USERNAME##b", Subst("", "", "", ""), "ab"},
        SubstCase{"CaseSensitive", "##virus## ##Virus##", Subst("", "", "", "cat"), "##virus## ##Virus##"}),
    [](const ::testing::TestParamInfo<SubstCase>& info) { return std::string(info.param.name); });

// The end of the HTML wrapping, with its own leading line break. It follows the template body, so
// a body that ends in a line break gives two in a row.
std::string Footer() {
    return "\r\n" + kName + " - <A HREF=\"" + kMakerWebAddress + "\">" + kMakerWebAddress + "</A></BODY></HTML>";
}

// The defaults come from the module's string table: the test executable carries it.
class DefaultResponses : public ::testing::Test {
protected:
    void SetUp() override {
        theApp.m_config.m_responses.m_map.clear();
        theApp.LoadDefaultResponses();
        s = Subst("http://example.test/file.exe", "bob", "", "EICAR-Test-File");
        s.m_strPluginName = kName.c_str();
        // The infected reason itself holds ##VIRUS##, which gets its value only when the page is
        // formatted.
        s.m_strReason = LoadResponseText(g_builtInResponses[FindResponseRow(1)].reasonId);
    }
    void TearDown() override { theApp.m_config.m_responses.m_map.clear(); }
    // Formats the template of code 1 with the current values of s, so a test changes s or the
    // template first and calls this afterwards.
    CString Page(int kind) {
        CString out;
        theApp.m_config.m_responses.FormatResponse(1, kind, &s, &out);
        return out;
    }
    CResponseSubst s;
};

TEST_F(DefaultResponses, HtmlPageOfInfected) {
    std::string expected = "<HTML><HEAD><TITLE>Content Blocked - " + kName + "</TITLE></HEAD>" +
                           "<BODY style=\"font-family:verdana; font-size:14px;\">" +
                           "<font style=\"font-size:24px;\">Content blocked [EICAR-Test-File]</font><HR><P><b>" + kName +
                           "</b> has blocked access to <b>http://example.test/file.exe.</b><P>The file is infected "
                           "with EICAR-Test-File<P>Contact your system administrator if you believe this page should "
                           "not have been blocked<P><hr>\r\n" +
                           Footer();
    EXPECT_EQ(expected, Page(1).ToStdString());
}

// A text title is set here only to show that it does not reach the page.
TEST_F(DefaultResponses, TextPageOfInfectedHasNoTitle) {
    theApp.m_config.m_responses.GetTemplate(1)->SetTitle(0, "TITLE");
    EXPECT_EQ("Content blocked. " + kName +
                  " blocked http://example.test/file.exe. The file is infected with EICAR-Test-File",
              Page(0).ToStdString());
}

// In the HTML page the values are escaped but the template's markup is not, so a source holding a
// script tag shows up as plain text in the browser. The text page gets the same values unchanged,
// since entities would be readable there.
TEST_F(DefaultResponses, OutsideValuesAreEscapedInHtmlOnly) {
    s.m_strDataSource = "http://x/?a=1&b=\"><script>alert('x')</script>";
    s.m_strUserName = "<u>";
    s.m_strCategory = "<i>";
    CResponseTemplate* t = theApp.m_config.m_responses.GetTemplate(1);
    t->SetBody(1, "##DATASOURCE##|##USERNAME##|##CATEGORY##|##VIRUS##");
    t->SetBody(0, "##DATASOURCE##|##USERNAME##|##CATEGORY##");
    std::string html = Page(1).ToStdString();
    // The category appears escaped twice, because ##VIRUS## is filled with the same value.
    EXPECT_NE(std::string::npos,
              html.find("<BODY style=\"font-family:verdana; font-size:14px;\">"
                        "http://x/?a=1&amp;b=&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"
                        "|&lt;u&gt;|&lt;i&gt;|&lt;i&gt;\r\n"))
        << html;
    EXPECT_EQ(std::string::npos, html.find("<script>"));
    EXPECT_STREQ("http://x/?a=1&b=\"><script>alert('x')</script>|<u>|<i>", Page(0));
}

// With an empty map the lookup supplies an empty template, so the HTML page still has its frame
// and footer while the text page is empty.
TEST_F(DefaultResponses, TemplateWithoutTextsGivesTheWrappingOnly) {
    theApp.m_config.m_responses.m_map.clear();
    EXPECT_EQ("<HTML><HEAD><TITLE></TITLE></HEAD><BODY style=\"font-family:verdana; font-size:14px;\">" + Footer(),
              Page(1).ToStdString());
    EXPECT_STREQ("", Page(0));
}

// The arrays follow the row order of g_builtInResponses, which is not the order of the codes: row
// 0 has code 3 and row 1 has code 1. A new or moved row needs the same change in names, codes and
// reasons.
TEST_F(DefaultResponses, EveryRowHasItsDefaultTemplate) {
    const char* const names[] = {"Suspicious", "Infected",  "Cleaned",   "Not scanned",        "Skipped",
                                 "Unexpected failure", "Corrupted", "Password protected", "Cancelled", "Access denied"};
    const int codes[] = {3, 1, 2, 4, 9, 8, 5, 10, 7, 6};
    ASSERT_EQ(10u, theApp.m_config.m_responses.m_map.size());
    for (int row = 0; row < kBuiltInResponseCount; ++row) {
        EXPECT_EQ(codes[row], g_builtInResponses[row].code);
        EXPECT_EQ(row, FindResponseRow(codes[row]));
        // Unlike GetTemplate, at() throws for a missing code and does not add an empty template
        // that would hide the gap.
        const CResponseTemplate& t = theApp.m_config.m_responses.m_map.at(UINT(codes[row]));
        EXPECT_EQ(UINT(codes[row]), t.m_id);
        EXPECT_STREQ(names[row], t.m_name);
        EXPECT_STREQ("", t.m_title[0]);
        EXPECT_STREQ("Content Blocked - ##PLUGINNAME##", t.m_title[1]);
        EXPECT_STREQ("Content blocked. ##PLUGINNAME## blocked ##DATASOURCE##. ##REASON##", t.m_body[0]);
        EXPECT_TRUE(theApp.IsBuiltInResponse(&t));
    }
    // For a code without a row the result is 10, one past the last row, so it must be checked
    // before it is used as an index.
    EXPECT_EQ(10, FindResponseRow(0));
    EXPECT_EQ(10, FindResponseRow(11));
    CResponseTemplate clean(0);
    EXPECT_FALSE(theApp.IsBuiltInResponse(&clean));
    const char* const reasons[] = {"The file may contain ##VIRUS##",
                                   "The file is infected with ##VIRUS##",
                                   "The file has been disinfected, it contained ##VIRUS##",
                                   "The file could not be scanned",
                                   "The file was skipped",
                                   "There was an unexpected failure scanning file.",
                                   "The file is corrupted",
                                   "The file is password protected",
                                   "The scan was cancelled",
                                   "Access was denied"};
    for (int row = 0; row < kBuiltInResponseCount; ++row)
        EXPECT_STREQ(reasons[row], LoadResponseText(g_builtInResponses[row].reasonId)) << row;
}

TEST_F(DefaultResponses, ReplacingOrOnlyCompleting) {
    std::map<UINT, CResponseTemplate>& map = theApp.m_config.m_responses.m_map;
    map.at(1).m_name = "My infected";
    map.at(1).SetBody(0, "custom");
    map.erase(5);
    // With false, only missing codes are filled in: code 5 comes back while the changed template 1
    // keeps its name and body.
    theApp.LoadDefaultResponses(false);  // a later start: custom templates stay
    EXPECT_STREQ("My infected", map.at(1).m_name);
    EXPECT_STREQ("custom", map.at(1).m_body[0]);
    EXPECT_STREQ("Corrupted", map.at(5).m_name);
    theApp.LoadDefaultResponses();  // replaced entirely, name included
    EXPECT_STREQ("Infected", map.at(1).m_name);
    EXPECT_STREQ("Content blocked. ##PLUGINNAME## blocked ##DATASOURCE##. ##REASON##", map.at(1).m_body[0]);
}

TEST_F(DefaultResponses, LaterStartKeepsTheCustomTemplates) {
    std::map<UINT, CResponseTemplate>& map = theApp.m_config.m_responses.m_map;
    map.at(1).SetBody(0, "custom");
    map.erase(5);
    theApp.m_dwHostApiVersion = 2;
    // Code 5 is missing and code 1 is changed beforehand, so the start must complete the set
    // without replacing what is there.
    EXPECT_EQ(1, PlugStart(1, 1));  // a console start that is not the first: no registry read
    EXPECT_STREQ("custom", map.at(1).m_body[0]);
    EXPECT_STREQ("Corrupted", map.at(5).m_name);
    EXPECT_EQ(10u, map.size());
    // TearDown only clears the templates, so the global values touched by this start are put back
    // here.
    theApp.m_config.m_bConsole = 0;
    theApp.m_dwHostApiVersion = 0;
}

// Lists the names of the stored templates, read until Next returns null. They are template names
// such as Corrupted, not codes.
std::vector<std::string> ResponseSubkeys() {
    std::vector<std::string> names;
    CRegKeyEnum e(HKEY_LOCAL_MACHINE, (std::string(kPluginKey) + "\\Custom Responses").c_str());
    for (const char* p = e.Next(); p; p = e.Next()) names.push_back(p);
    return names;
}

// The registry must be empty at the start, because the first check takes the absence of the plugin
// key as proof that nothing was written.
TEST_F(DefaultResponses, EnsureCompletesAndDropsAndRewritesOnlyWhenChanged) {
    ClearPluginRegistry();
    std::map<UINT, CResponseTemplate>& map = theApp.m_config.m_responses.m_map;
    theApp.EnsureBuiltInResponses();  // exactly the ten codes: nothing to write
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kPluginKey));

    map.erase(5);
    theApp.m_config.m_responses.SetTemplate(42, CResponseTemplate(42, "Extra"));
    // Called for its side effect: it adds an empty template under code 0, which has no built-in
    // row and must be dropped again.
    theApp.m_config.m_responses.GetTemplate(0);
    map.at(1).SetBody(0, "kept");
    theApp.EnsureBuiltInResponses();
    // Before the call the map holds 10 - 1 + 2 = 11 entries; code 5 is put back, 42 and 0 are
    // removed, and 10 remain.
    EXPECT_EQ(10u, map.size());
    EXPECT_EQ(0u, map.count(42));
    EXPECT_EQ(0u, map.count(0));
    EXPECT_STREQ("Corrupted", map.at(5).m_name);
    EXPECT_STREQ("kept", map.at(1).m_body[0]);
    // This time the set had changed, so it must have been written, and the keys show the completed
    // set without the dropped template.
    std::vector<std::string> keys = ResponseSubkeys();
    EXPECT_EQ(10u, keys.size());
    EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), "Corrupted"));
    EXPECT_EQ(keys.end(), std::find(keys.begin(), keys.end(), "Extra"));
    ClearPluginRegistry();
}

}  // namespace
