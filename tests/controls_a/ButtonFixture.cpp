#include "ButtonFixture.h"

#include <gtest/gtest.h>

namespace ctltest {

void ExpectRightOnOneLine(CBitmapBtn& button) {
    button.SetCaption(L"", 0, TRUE);
    Pixels bare = PrintClient(button);
    button.SetCaption(L"HH HH HH HH HH HH", 0, TRUE);
    RECT ink = DifferenceBounds(PrintClient(button), bare);
    EXPECT_LE(ink.bottom - ink.top, 14);
    button.SetCaption(L"HH", 0, TRUE);
    ink = DifferenceBounds(PrintClient(button), bare);
    EXPECT_GE(ink.right, 115);
    EXPECT_GT(ink.left, 80);
}

}  // namespace ctltest
