// The GUI driver's time limit: a modal call that a script leaves hanging fails its test and
// comes back, so that the test's own clean-up and the tests after it still run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "GuiDriver.h"

namespace {

const char kOuterCaption[] = "Driver Test";
const char kInnerCaption[] = "Inner";

// Opens a second box over the first from within the first's modal loop.
void CALLBACK OpenInnerBox(HWND, UINT, UINT_PTR idTimer, DWORD) {
    ::KillTimer(nullptr, idTimer);
    ::MessageBoxA(::GetActiveWindow(), "inner", kInnerCaption, MB_OK);
}

INT_PTR ShowBoxOverBox() {
    ::SetTimer(nullptr, 0, 0, &OpenInnerBox);
    return ::MessageBoxA(nullptr, "outer", kOuterCaption, MB_OKCANCEL);
}

TEST(GuiDriver, ModalCallPastTheLimitFailsItsTestAndComesBackWithItsWindowsCancelled) {
    if (!gui::HasDisplay()) GTEST_SKIP() << "no display";
    // The script leaves both boxes open: only the driver's cancelling ends them.
    EXPECT_NONFATAL_FAILURE(gui::RunSystemModal(&ShowBoxOverBox, "#32770", [](HWND) {}),
                            "the modal call did not return within 30000 ms");
    EXPECT_EQ(nullptr, ::FindWindowA("#32770", kOuterCaption));
    EXPECT_EQ(nullptr, ::FindWindowA("#32770", kInnerCaption));
}

}  // namespace
