#include "framework/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/WinApp.h"
#include "tests/support/GuiDriver.h"

namespace {

class CMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::HasDisplay()) GTEST_SKIP() << "no display";
    }
};

struct CShown {
    int answer;
    std::string caption;
    std::string text;
};

// Shows the box and clicks the button with the given id.
CShown ShowAndClick(const char* pszCaption, UINT nType, int nButton) {
    CShown shown{};
    shown.answer = static_cast<int>(gui::RunSystemModal(
        [&] { return AfxMessageBox(nullptr, "You must select a folder to scan.", nType, pszCaption); }, "#32770",
        [&](HWND hBox) {
            shown.caption = gui::WindowText(hBox);
            char text[256] = {};
            // The text is the box's static control (id 0xFFFF).
            GetDlgItemTextA(hBox, 0xFFFF, text, sizeof text);
            shown.text = text;
            PostMessageA(GetDlgItem(hBox, nButton), BM_CLICK, 0, 0);
        }));
    return shown;
}

}  // namespace

TEST_F(CMessageBoxTest, ReturnsTheButtonChosen) {
    struct Case {
        UINT type;
        int button;
    } cases[] = {
        {MB_OK | MB_ICONINFORMATION, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CShown shown = ShowAndClick("Confirm Import", c.type, c.button);
        EXPECT_EQ(c.button, shown.answer);
        EXPECT_EQ("Confirm Import", shown.caption);
        EXPECT_EQ("You must select a folder to scan.", shown.text);
    }
}

TEST_F(CMessageBoxTest, WithoutCaptionTakesTheApplicationsNameElseTheModules) {
    EXPECT_EQ("framework_ui_tests", ShowAndClick(nullptr, MB_OK, IDOK).caption);
    CWinApp app("Test Console");
    EXPECT_EQ("Test Console", ShowAndClick(nullptr, MB_OK, IDOK).caption);
}
