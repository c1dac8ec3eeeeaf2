// The Custom responses page in the configuration dialog, driven by control ids: switching
// formats and templates, placeholders, imports from files, and what OK and Cancel hand
// back to the application object and the blob.
#include <gtest/gtest.h>

#include <string>

#include "ConfigDialog.h"
#include "ConfigTestSupport.h"
#include "GuiDriver.h"
#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"
#include "framework/File.h"
#include "sdk/host/HostCodes.h"
#include "tests/platform/engine/TestFiles.h"

using console::ShowConfiguration;

namespace {
// Works the Custom responses page as a user would and compares the stored templates with a copy of
// the defaults taken before each test. Texts are indexed by format, 0 for Text and 1 for HTML, the
// same numbers as the entries of the format list. The page edits a working copy: switching the
// format or template stores the shown texts into that copy, and OK alone hands it to the
// application object. Imports go through a menu, for bodies only, then a file dialog and, for
// large files, a question. The last test repeats the edits by hand and compares the serialized
// blobs.
const UINT kInfected = 1;  // entry 0 of the template list
const UINT kCleaned = 2;   // entry 1

const char kPage[] = "Custom responses";

// The page shown, or null.
HWND ShowResponses(HWND hDialog) { return console::ShowPage(hDialog, kPage, IDC_RESPONSE_FORMAT); }
// Returns only after the window is gone, so the closing and its storing are over when the callback
// ends.
void ConfirmAndWait(HWND hDialog, int nButton = IDC_CONFIG_OK) {
    gui::Click(hDialog, nButton);
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hDialog); }));
}

class CustomResponsesPage : public ConfigTest {
protected:
    // The defaults are copied after BecomeConsole and before any dialog opens, which makes them
    // the state every later comparison starts from.
    void SetUp() override {
        ConfigTest::SetUp();
        BecomeConsole(true);
        m_defaults = theApp.m_config.m_responses;
    }
    // The lookup throws for an unknown id, so a template that has vanished fails the test instead
    // of being created empty.
    const CResponseTemplate& Stored(UINT id) { return theApp.m_config.m_responses.m_map.at(id); }
    const CResponseTemplate& Default(UINT id) { return m_defaults.m_map.at(id); }
    // Compares both formats of title and body as well as id and name, so a text that lands in the
    // wrong variant is found.
    static bool Same(const CResponseTemplate& a, const CResponseTemplate& b) {
        return a.m_id == b.m_id && a.m_name == b.m_name && a.m_title[0] == b.m_title[0] && a.m_title[1] == b.m_title[1] &&
               a.m_body[0] == b.m_body[0] && a.m_body[1] == b.m_body[1];
    }
    // The default argument is the largest UINT, meant to match no template, so that all are
    // compared. The sizes are checked first: walking the defaults alone would not notice an added
    // template.
    void ExpectStoredAreDefaults(UINT exceptId = ~0u) {
        ASSERT_EQ(m_defaults.m_map.size(), theApp.m_config.m_responses.m_map.size());
        for (const auto& entry : m_defaults.m_map)
            if (entry.first != exceptId) {
                EXPECT_TRUE(Same(entry.second, Stored(entry.first))) << entry.first;
            }
    }
    // Import Body (or Title) with the menu item (1 this category, 2 all) and the file.
    static void Import(HWND hPage, int nButton, int nMenuItem, const std::string& path) {
        // The body button opens a menu before the file dialog; the title button goes straight to
        // the file dialog and nMenuItem is ignored. A failed ASSERT returns from this helper only,
        // and the calling test goes on.
        gui::Click(hPage, nButton);
        if (nButton == IDC_RESPONSE_IMPORT_BODY) {
            HWND hMenu = gui::WaitForMenu(hPage);
            ASSERT_NE(nullptr, hMenu);
            gui::ChooseMenuItem(hMenu, nMenuItem);
        }
        // Searched among the windows owned by the page's dialog, since "#32770" is the class of
        // every standard dialog.
        HWND hOpen = gui::WaitForOwned(hPage, "#32770");
        ASSERT_NE(nullptr, hOpen);
        gui::ExpectModalToDialog(::GetAncestor(hPage, GA_ROOT), hOpen, hPage, IDC_RESPONSE_IMPORT_BODY);
        gui::ChooseFile(hOpen, path.c_str());
    }

    CResponseTemplateMap m_defaults;
    CScratchFolder m_folder;
};
}  // namespace

TEST_F(CustomResponsesPage, SwitchingStoresIntoTheVariantShownAndOkHandsTheCopyBack) {
    DWORD result = ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowResponses(hDialog);
        ASSERT_NE(nullptr, hPage);
        EXPECT_EQ("HTML", gui::Text(hPage, IDC_RESPONSE_FORMAT));
        EXPECT_EQ("Infected", gui::Text(hPage, IDC_RESPONSE_KIND));
        EXPECT_EQ(Default(kInfected).m_title[1].ToStdString(), gui::Text(hPage, IDC_RESPONSE_TITLE));
        EXPECT_EQ(Default(kInfected).m_body[1].ToStdString(), gui::Text(hPage, IDC_RESPONSE_BODY));

        // Typed with its tag to show that the page removes it: the text comes back as "Virus
        // ##VIRUS##" after two switches.
        gui::SetText(hPage, IDC_RESPONSE_TITLE, "<TITLE>Virus ##VIRUS##</TITLE>");
        gui::SetText(hPage, IDC_RESPONSE_BODY, "Stopped <b>here</b>");
        // Leaving HTML stores both edits into variant 1 and then loads variant 0. Plain text has
        // no title, so the title controls go grey and the edit is empty.
        gui::Pick(hPage, IDC_RESPONSE_FORMAT, 0);  // Text
        for (int id : {IDC_RESPONSE_TITLE_LABEL, IDC_RESPONSE_TITLE, IDC_RESPONSE_IMPORT_TITLE})
            EXPECT_FALSE(gui::IsEnabled(hPage, id)) << id;
        EXPECT_EQ("", gui::Text(hPage, IDC_RESPONSE_TITLE));
        EXPECT_EQ(Default(kInfected).m_body[0].ToStdString(), gui::Text(hPage, IDC_RESPONSE_BODY));

        gui::SetText(hPage, IDC_RESPONSE_BODY, "plain for infected");
        // Changing the template stores the body under Infected first; the check for "plain for
        // infected" further down relies on it.
        gui::Pick(hPage, IDC_RESPONSE_KIND, 1);  // Cleaned
        EXPECT_EQ(Default(kCleaned).m_body[0].ToStdString(), gui::Text(hPage, IDC_RESPONSE_BODY));
        // Picking the entry that is already selected reloads the stored text and does not store
        // the edit, so this text must disappear.
        gui::SetText(hPage, IDC_RESPONSE_BODY, "typed, then dropped");
        gui::Pick(hPage, IDC_RESPONSE_KIND, 1);  // the template shown: the stored texts come back
        EXPECT_EQ(Default(kCleaned).m_body[0].ToStdString(), gui::Text(hPage, IDC_RESPONSE_BODY));

        gui::Pick(hPage, IDC_RESPONSE_KIND, 0);
        EXPECT_EQ("plain for infected", gui::Text(hPage, IDC_RESPONSE_BODY));
        gui::Pick(hPage, IDC_RESPONSE_FORMAT, 1);  // HTML
        for (int id : {IDC_RESPONSE_TITLE_LABEL, IDC_RESPONSE_TITLE, IDC_RESPONSE_IMPORT_TITLE})
            EXPECT_TRUE(gui::IsEnabled(hPage, id)) << id;
        EXPECT_EQ("Virus ##VIRUS##", gui::Text(hPage, IDC_RESPONSE_TITLE));  // without the tag
        EXPECT_EQ("Stopped <b>here</b>", gui::Text(hPage, IDC_RESPONSE_BODY));

        // No switch follows this edit, so OK itself has to store the shown texts. The document
        // tags are removed there too, leaving "Shown at OK".
        gui::SetText(hPage, IDC_RESPONSE_BODY, "<HTML><body>Shown at OK</body></HTML>");
        ExpectStoredAreDefaults();  // nothing reaches the application before OK
        ConfirmAndWait(hDialog);
    });
    EXPECT_EQ(DSA_OK, result);
    EXPECT_EQ("Virus ##VIRUS##", Stored(kInfected).m_title[1]);
    EXPECT_EQ("Shown at OK", Stored(kInfected).m_body[1]);
    EXPECT_EQ("plain for infected", Stored(kInfected).m_body[0]);
    // The plain title was shown as an empty, disabled edit while Text was chosen, and that must
    // not overwrite the stored one.
    EXPECT_EQ(Default(kInfected).m_title[0], Stored(kInfected).m_title[0]);
    ExpectStoredAreDefaults(kInfected);
}

TEST_F(CustomResponsesPage, CancelLeavesTheTemplatesAsTheyWere) {
    std::string path = m_folder.Write("all.txt", "imported everywhere");
    DWORD result = ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowResponses(hDialog);
        ASSERT_NE(nullptr, hPage);
        gui::SetText(hPage, IDC_RESPONSE_TITLE, "changed");
        // The switch moves "changed" into the working copy, and the import to all categories then
        // alters every template in it. Cancel thus has more to discard than the texts on screen.
        gui::Pick(hPage, IDC_RESPONSE_KIND, 3);
        Import(hPage, IDC_RESPONSE_IMPORT_BODY, 2, path);
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::Text(hPage, IDC_RESPONSE_BODY) == "imported everywhere"; }));
        ConfirmAndWait(hDialog, IDC_CONFIG_CANCEL);
    });
    EXPECT_EQ(DSA_ERROR_CANCELLED, result);
    ExpectStoredAreDefaults();
}

TEST_F(CustomResponsesPage, AddInsertsThePlaceholderAtTheCaretOfTheEditLastFocused) {
    ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowResponses(hDialog);
        ASSERT_NE(nullptr, hPage);
        HWND hBody = ::GetDlgItem(hPage, IDC_RESPONSE_BODY);
        HWND hTitle = ::GetDlgItem(hPage, IDC_RESPONSE_TITLE);
        // Set through the control without giving it the focus, which the first check below depends
        // on.
        gui::SetText(hPage, IDC_RESPONSE_BODY, "Found: .");

        // Neither edit has had the focus yet: Add has no edit to insert into.
        const std::string shownTitle = gui::Text(hPage, IDC_RESPONSE_TITLE);
        gui::Click(hPage, IDC_RESPONSE_ADD);
        // The focus on the button shows that the click has arrived; only then does unchanged text
        // mean that Add did nothing.
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hPage) == ::GetDlgItem(hPage, IDC_RESPONSE_ADD); }));
        ::SendMessageA(hPage, WM_NULL, 0, 0);  // returns once the click has been handled
        EXPECT_EQ(shownTitle, gui::Text(hPage, IDC_RESPONSE_TITLE));
        EXPECT_EQ("Found: .", gui::Text(hPage, IDC_RESPONSE_BODY));

        gui::FocusControl(hBody);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsEnabled(hPage, IDC_RESPONSE_ADD); }));
        ::SendMessageA(hBody, EM_SETSEL, 7, 7);
        gui::Pick(hPage, IDC_RESPONSE_PLACEHOLDER, 4);  // Virus found
        gui::Click(hPage, IDC_RESPONSE_ADD);
        // The caret was put at 7, behind "Found: " and before the full stop, so the placeholder
        // lands between them.
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::Text(hPage, IDC_RESPONSE_BODY) == "Found: ##VIRUS##."; }))
            << gui::Text(hPage, IDC_RESPONSE_BODY);
        // Add took the focus with the click and has to give it back, so that the user can go on
        // typing.
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hPage) == hBody; }));
        EXPECT_FALSE(::SendMessageA(hBody, EM_CANUNDO, 0, 0)) << "the insertion is not undoable";

        // A selection in the title is replaced.
        gui::SetText(hPage, IDC_RESPONSE_TITLE, "By NAME now");
        gui::FocusControl(hTitle);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(hPage) == hTitle; }));
        ::SendMessageA(hTitle, EM_SETSEL, 3, 7);
        gui::Pick(hPage, IDC_RESPONSE_PLACEHOLDER, 0);  // Plugin Name
        gui::Click(hPage, IDC_RESPONSE_ADD);
        // Characters 3 to 7 are NAME; they are replaced and the blanks on both sides stay.
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::Text(hPage, IDC_RESPONSE_TITLE) == "By ##PLUGINNAME## now"; }))
            << gui::Text(hPage, IDC_RESPONSE_TITLE);
        // The title had the focus last, so the body must not receive a second placeholder.
        EXPECT_EQ("Found: ##VIRUS##.", gui::Text(hPage, IDC_RESPONSE_BODY));
    });
}

TEST_F(CustomResponsesPage, ImportedBodiesKeepTheTitleThatWasTyped) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        const char* name;
        // A std::string and not a char pointer, because one case contains a zero byte and a
        // pointer would end the content there before it is written.
        std::string content;
        int format;  // 0 Text, 1 HTML
        // Expected both in the edit after the import and in the template after OK.
        const char* body;
    } cases[] = {
        {"an HTM body tag in mixed case with attributes", "page.HTM",
         "<html><head><title>t</title></head><BoDy bgColor=\"#FFFFFF\" class='x'>Access <B>denied</B> by ##PLUGINNAME##"
         "</bOdY></html>",
         1, "Access <B>denied</B> by ##PLUGINNAME##"},
        {"a body without an end tag", "open.html", "<HTML><body class=a>Everything after\r\nthe tag", 1,
         "Everything after\r\nthe tag"},
        {"an HTM file without a body tag", "plain.htm", "<p>all of it</p>", 1, "<p>all of it</p>"},
        {"a txt file in HTML is imported whole, then loses its document tags", "tags.txt",
         "<BODY><h1>Blocked</h1></BODY>", 1, "<h1>Blocked</h1>"},
        {"a txt file in Text keeps every byte", "tags.txt", "<BODY><h1>Blocked</h1></BODY>", 0,
         "<BODY><h1>Blocked</h1></BODY>"},
        {"a zero byte ends the text", "zero.txt", "up to here\0not this"s, 0, "up to here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework prepares the fixture once per test, not per case, so the pair is called by
        // hand to start every case from the defaults. The order leaves one SetUp open for the
        // framework's own TearDown.
        TearDown();
        SetUp();
        std::string path = m_folder.Write(c.name, c.content);
        ShowConfiguration([&](HWND hDialog) {
            HWND hPage = ShowResponses(hDialog);
            ASSERT_NE(nullptr, hPage);
            gui::Pick(hPage, IDC_RESPONSE_FORMAT, c.format);
            // Only HTML has a title; in Text the edit is disabled.
            if (c.format) gui::SetText(hPage, IDC_RESPONSE_TITLE, "typed title");
            // Entry 2 is "User Name"; the import must not reset the list to its first entry.
            gui::Pick(hPage, IDC_RESPONSE_PLACEHOLDER, 2);
            Import(hPage, IDC_RESPONSE_IMPORT_BODY, 1, path);
            EXPECT_TRUE(gui::WaitUntil([&] { return gui::Text(hPage, IDC_RESPONSE_BODY) == c.body; }))
                << gui::Text(hPage, IDC_RESPONSE_BODY);
            if (c.format) {
                EXPECT_EQ("typed title", gui::Text(hPage, IDC_RESPONSE_TITLE));
            }
            EXPECT_EQ("User Name", gui::Text(hPage, IDC_RESPONSE_PLACEHOLDER));
            ConfirmAndWait(hDialog);
        });
        EXPECT_EQ(c.body, Stored(kInfected).m_body[c.format]);
        // 1 - format is the other variant: importing HTML must leave the plain body alone, and the
        // reverse.
        EXPECT_EQ(Default(kInfected).m_body[1 - c.format], Stored(kInfected).m_body[1 - c.format]);
        // Menu item 1 covers the shown category only, so Cleaned keeps its default.
        EXPECT_EQ(Default(kCleaned).m_body[c.format], Stored(kCleaned).m_body[c.format]);
        if (c.format) {
            EXPECT_EQ("typed title", Stored(kInfected).m_title[1]);
        }
    }
}

TEST_F(CustomResponsesPage, ATextFileToAllCategoriesSetsEveryPlainBody) {
    // The tags are part of the expected result, because Text keeps them where HTML would strip
    // them.
    const std::string content = "<BODY>Line one\r\nLine two</BODY>";
    std::string path = m_folder.Write("all.txt", content);
    ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowResponses(hDialog);
        ASSERT_NE(nullptr, hPage);
        gui::Pick(hPage, IDC_RESPONSE_FORMAT, 0);
        // Some template other than the first is shown, so that setting all of them cannot be
        // confused with setting the first.
        gui::Pick(hPage, IDC_RESPONSE_KIND, 4);
        Import(hPage, IDC_RESPONSE_IMPORT_BODY, 2, path);
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::Text(hPage, IDC_RESPONSE_BODY) == content; }));
        ConfirmAndWait(hDialog);
    });
    // The loop below walks the stored map, so a missing template would go unnoticed without this
    // check.
    ASSERT_EQ(m_defaults.m_map.size(), theApp.m_config.m_responses.m_map.size());
    for (const auto& entry : theApp.m_config.m_responses.m_map) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(content, entry.second.m_body[0]);
        EXPECT_EQ(Default(entry.first).m_body[1], entry.second.m_body[1]);
        EXPECT_EQ(Default(entry.first).m_title[0], entry.second.m_title[0]);
        EXPECT_EQ(Default(entry.first).m_title[1], entry.second.m_title[1]);
    }
}

TEST_F(CustomResponsesPage, ImportTitleTakesTheTitleTagsText) {
    // The tag has an attribute and its two ends differ in case, and neither may keep it from being
    // found.
    std::string path = m_folder.Write("title.html", "<HTML><HEAD><Title lang=en>Imported ##VIRUS##</TITLE></HEAD></HTML>");
    ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowResponses(hDialog);
        ASSERT_NE(nullptr, hPage);
        // Typed before the import to prove that importing a title leaves the body edit untouched.
        gui::SetText(hPage, IDC_RESPONSE_BODY, "typed body");
        Import(hPage, IDC_RESPONSE_IMPORT_TITLE, 0, path);
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::Text(hPage, IDC_RESPONSE_TITLE) == "Imported ##VIRUS##"; }));
        EXPECT_EQ("typed body", gui::Text(hPage, IDC_RESPONSE_BODY));
        ConfirmAndWait(hDialog);
    });
    EXPECT_EQ("Imported ##VIRUS##", Stored(kInfected).m_title[1]);
    EXPECT_EQ("typed body", Stored(kInfected).m_body[1]);
}

TEST_F(CustomResponsesPage, LargeFilesAskFirstAndADismissedMenuOrANoChangesNothing) {
    struct Case {
        // The question starts at exactly 1048576 bytes, so the first two cases are one byte apart.
        // The size shown is whole megabytes rounded down: 3000000 / 1048576 is about 2.86 and
        // reads as 2MB, and 3 << 30 gives 3072MB.
        ULONGLONG size;
        const char* question;  // null: no question, the file is imported
        int answer;
    } cases[] = {
        {1048575, nullptr, 0},
        {1048576, "The file is reasonably large - 1MB - importing this could take a while. Are you sure you want to do this?",
         IDNO},
        {3000000, "The file is reasonably large - 2MB - importing this could take a while. Are you sure you want to do this?",
         IDNO},
        // More than the process can hold: Yes ends the import as a failed read does.
        {3ULL << 30, "The file is reasonably large - 3072MB - importing this could take a while. Are you sure you want "
                     "to do this?",
         IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string path = m_folder.File("large.txt");
        {
            // The inner block closes the file before the page tries to open it.
            CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
            file.Seek(static_cast<LONGLONG>(c.size), CFile::begin);  // zero bytes, sparse
            // Fixes the length at the position just sought, so gigabytes need not be written.
            ASSERT_TRUE(::SetEndOfFile(file.Get()));
            file.SeekToBegin();
            // The file is now an x followed by zero bytes. As a zero byte ends imported text, the
            // body expected from the case without a question is just "x".
            file.Write("x", 1);
        }
        ShowConfiguration([&](HWND hDialog) {
            HWND hPage = ShowResponses(hDialog);
            ASSERT_NE(nullptr, hPage);
            const std::string before = gui::Text(hPage, IDC_RESPONSE_BODY);
            // A dismissed menu opens no file dialog.
            gui::Click(hPage, IDC_RESPONSE_IMPORT_BODY);
            HWND hMenu = gui::WaitForMenu(hPage);
            ASSERT_NE(nullptr, hMenu);
            gui::ChooseMenuItem(hMenu, 0);
            // Waits for something that must not come, so the short limit is spent in full.
            EXPECT_EQ(nullptr, gui::WaitForOwned(hPage, "#32770", 300));

            Import(hPage, IDC_RESPONSE_IMPORT_BODY, 1, path);
            if (!c.question) {
                EXPECT_TRUE(gui::WaitUntil([&] { return gui::Text(hPage, IDC_RESPONSE_BODY) == "x"; }));
                // Leaves the callback, not the test. OK is not clicked, so even the imported text
                // never reaches the application object and the final check holds for this case
                // too.
                return;
            }
            HWND hBox = gui::WaitForMessageBox("Confirm Import");
            ASSERT_NE(nullptr, hBox);
            gui::ExpectModalToDialog(hDialog, hBox, hPage, IDC_RESPONSE_IMPORT_BODY);
            EXPECT_EQ(c.question, gui::MessageBoxText(hBox));
            gui::Click(hBox, c.answer);
            EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
            // The page still answers and shows what it showed.
            EXPECT_EQ(before, gui::Text(hPage, IDC_RESPONSE_BODY));
        });
    }
    // Checked once after all cases, since none of them confirmed the dialog.
    ExpectStoredAreDefaults();
}

TEST_F(CustomResponsesPage, AFileThatCannotBeOpenedIsAnImportError) {
    std::string path = m_folder.Write("held.htm", "<body>never read</body>");
    // Share mode 0 makes every other attempt to open the file fail for as long as this handle is
    // open, so it is closed only after the dialog is done.
    HANDLE hHeld = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    ShowConfiguration([&](HWND hDialog) {
        HWND hPage = ShowResponses(hDialog);
        ASSERT_NE(nullptr, hPage);
        const std::string before = gui::Text(hPage, IDC_RESPONSE_BODY);
        Import(hPage, IDC_RESPONSE_IMPORT_BODY, 1, path);
        HWND hBox = gui::WaitForMessageBox("Import Error");
        ASSERT_NE(nullptr, hBox);
        gui::ExpectModalToDialog(hDialog, hBox, hPage, IDC_RESPONSE_IMPORT_BODY);
        std::string text = gui::MessageBoxText(hBox).ToStdString();
        // Searching backwards from position 0 can match only there, which makes this a test for
        // the beginning of the text.
        EXPECT_EQ(0u, text.rfind("Error: '", 0)) << text;
        // Longer than the bare frame means that there is a reason between the quotes. Its wording
        // is left open, as it may differ between systems.
        EXPECT_GT(text.size(), std::string("Error: ''").size()) << text;
        EXPECT_EQ('\'', text.back()) << text;
        gui::Click(hBox, IDOK);
        EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(hBox); }));
        EXPECT_EQ(before, gui::Text(hPage, IDC_RESPONSE_BODY));
    });
    ::CloseHandle(hHeld);
    ExpectStoredAreDefaults();
}

TEST_F(CustomResponsesPage, TheBlobAfterOkHoldsExactlyWhatBothPagesChangedAndNothingAfterCancel) {
    InterfacePtr console = NewInterface();
    const std::vector<BYTE> before = FetchBlob(console.get());
    // One lambda for both runs, so that Cancel and OK are given exactly the same edits on two
    // pages.
    auto edit = [&](HWND hDialog) {
        HWND hPage = ShowResponses(hDialog);
        ASSERT_NE(nullptr, hPage);
        gui::SetText(hPage, IDC_RESPONSE_TITLE, "<title>New title</title>");
        HWND hUpdates = console::ShowPage(hDialog, "Updates", IDC_PROXY_USE);
        ASSERT_NE(nullptr, hUpdates);
        ASSERT_TRUE(gui::ClickUntilChecked(hUpdates, IDC_PROXY_USE, true));
        gui::SetText(hUpdates, IDC_PROXY_ADDRESS, "blob.proxy");
    };
    EXPECT_EQ(DSA_ERROR_CANCELLED, ShowConfiguration([&](HWND hDialog) {
                  edit(hDialog);
                  ConfirmAndWait(hDialog, IDC_CONFIG_CANCEL);
              }));
    // The whole blob is compared, so a change to any serialized setting would show, not just to
    // the two pages edited.
    EXPECT_EQ(before, FetchBlob(console.get()));

    EXPECT_EQ(DSA_OK, ShowConfiguration([&](HWND hDialog) {
                  edit(hDialog);
                  ConfirmAndWait(hDialog);
              }));
    const std::vector<BYTE> after = FetchBlob(console.get());

    // The same changes made by hand, from the same start.
    ResetApplication();
    BecomeConsole(true);
    // Makes sure that the reset reproduces the starting blob; without that, the comparison of the
    // two results would prove nothing.
    ASSERT_EQ(before, FetchBlob(console.get()));
    // Set without the tag, as the page is expected to have stored it.
    theApp.m_config.m_responses.GetTemplate(kInfected)->SetTitle(1, "New title");
    theApp.m_config.m_proxy.m_block.bUse = 1;
    theApp.m_config.m_proxy.SetAddress("blob.proxy");
    theApp.m_config.m_proxy.SetLoginName("");
    theApp.m_config.m_proxy.SetPassword("");
    // Equal bytes mean that the dialog changed these settings and nothing else that is serialized.
    EXPECT_EQ(FetchBlob(console.get()), after);
    // Guards against a blob that ignores the edits, in which case the equality above would hold
    // for no reason.
    EXPECT_NE(before, after);
}
