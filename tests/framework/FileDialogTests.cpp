/*
 * Drives the system's file dialog through CFileDialog. In each test a callback gets the open
 * dialog's window, copies what it shows into a CShown, and then confirms a typed name or cancels.
 * The result of DoModal and the object's path, name and extension are checked after the dialog has
 * closed. Without a display the tests are skipped.
 */
#include "framework/FileDialog.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GuiDriver.h"
#include "tests/support/ScratchFolder.h"

namespace {

class CFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::HasDisplay()) GTEST_SKIP() << "no display";
    }
    CScratchFolder m_folder;
};

// What the dialog showed: the entries of its file-type list and its name field.
struct CShown {
    std::vector<std::string> types;
    std::string name;
};

// The edit inside the name field's combo boxes.
HWND NameEdit(HWND hDlg) {
    // The name field is nested: the control cmb13 holds a combo box, which holds the edit.
    // FindWindowEx looks at direct children only, so it takes one call per level.
    HWND hCombo = FindWindowExA(GetDlgItem(hDlg, cmb13), nullptr, "ComboBox", nullptr);
    return FindWindowExA(hCombo, nullptr, "Edit", nullptr);
}

CShown Read(HWND hDlg) {
    CShown shown;
    // cmb1 is the file-type list; its entries are the labels of the filter string, in order.
    HWND hTypes = GetDlgItem(hDlg, cmb1);
    int count = static_cast<int>(SendMessageA(hTypes, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // Zeroed for each entry, so a failed read would give an empty label and not the previous
        // one.
        char text[MAX_PATH] = {};
        SendMessageA(hTypes, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        shown.types.push_back(text);
    }
    char name[MAX_PATH] = {};
    GetWindowTextA(NameEdit(hDlg), name, sizeof name);
    shown.name = name;
    return shown;
}

// Types the name into the dialog's name field and confirms, as a user would.
void TypeAndConfirm(HWND hDlg, const std::string& name) {
    SetWindowTextA(NameEdit(hDlg), name.c_str());
    // Posted, not sent, so the callback can return before the dialog starts to close. The name was
    // set by a direct call and is already in place when the command is handled.
    PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDOK)));
}

}  // namespace

TEST_F(CFileDialogTest, SaveShowsTheFiltersAndAddsTheDefaultExtension) {
    // The filter is a row of label and pattern pairs separated by bars and closed by a double bar.
    // Two pairs here must give two entries.
    CFileDialog dlg(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    CShown shown;
    INT_PTR result = gui::RunSystemModal([&] { return dlg.DoModal(); }, "#32770", [&](HWND hDlg) {
        // Read before confirming, because the controls are gone once the dialog closes.
        shown = Read(hDlg);
        TypeAndConfirm(hDlg, m_folder.File("report"));
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ((std::vector<std::string>{"Text Files (*.txt)", "All Files (*.*)"}), shown.types);
    // "report" was typed without an extension, so the "txt" given to the constructor is added.
    // GetFileExt returns it without the dot.
    EXPECT_EQ(m_folder.File("report.txt"), dlg.GetPathName().ToStdString());
    EXPECT_EQ("report.txt", dlg.GetFileName());
    EXPECT_EQ("txt", dlg.GetFileExt());
}

TEST_F(CFileDialogTest, OpenTakesAnExistingFileUnderAFilterEndingInOneBar) {
    // OFN_FILEMUSTEXIST refuses a name that is not on disk, so the file is written first.
    std::string path = m_folder.Write("body.HTM", "<body>x</body>");
    // The filter ends in one bar instead of two, and its last pair, the text files, must still
    // show up as the fourth entry.
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                    "All Files (*.*)|*.*|HTML Files (*.html)|*.HTML|HTM Files (*.html)|*.HTM|Text Files (*.txt)|*.txt|");
    // m_ofn may be changed between construction and DoModal, which is when the dialog reads it.
    dlg.m_ofn.lpstrTitle = "Import Body";
    CShown shown;
    std::string caption;
    INT_PTR result = gui::RunSystemModal([&] { return dlg.DoModal(); }, "#32770", [&](HWND hDlg) {
        caption = gui::WindowText(hDlg);
        shown = Read(hDlg);
        TypeAndConfirm(hDlg, path);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("Import Body", caption);
    EXPECT_EQ((std::vector<std::string>{"All Files (*.*)", "HTML Files (*.html)", "HTM Files (*.html)", "Text Files (*.txt)"}),
              shown.types);
    EXPECT_EQ(path, dlg.GetPathName().ToStdString());
    // The extension keeps the case of the file's name.
    EXPECT_EQ("HTM", dlg.GetFileExt());
}

TEST_F(CFileDialogTest, CancelGivesIdCancelAfterShowingTheProposedName) {
    CFileDialog dlg(FALSE, "txt", "proposed.txt", OFN_HIDEREADONLY, "Text Files (*.txt)|*.txt||");
    CShown shown;
    INT_PTR result = gui::RunSystemModal([&] { return dlg.DoModal(); }, "#32770", [&](HWND hDlg) {
        shown = Read(hDlg);
        // Cancels by command, as the button would; the proposed name was read before that, while
        // the edit still existed.
        PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ("proposed.txt", shown.name);
}
