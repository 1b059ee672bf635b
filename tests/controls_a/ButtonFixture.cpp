/*
 * Shared setup and probes for the skinned button tests. The fixture opens a host window, cuts a
 * button from the sources at kPlace and then clears the host's record, so each test sees only the
 * messages it causes. Click and SetButtonState drive the button through messages and its members,
 * Commands reads back the WM_COMMANDs the host recorded, and ToolText queries the tooltip in the
 * way the pointer would find it.
 */
#include "ButtonFixture.h"

#include "Messages.h"

namespace ctltest {

void ButtonInHost::SetUp() {
    ASSERT_TRUE(host.Open());
    ASSERT_TRUE(MakeButton(button, host, sources, kPlace));
    // Creation messages are delivered before Clear so none of them show up in a test's record.
    Pump();
    host.Clear();
}

void ButtonInHost::Click() {
    // Sent, not posted, so both are handled before Pump delivers whatever the button queued for
    // the host.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, kInside);
    button.SendMessage(WM_LBUTTONUP, 0, kInside);
    Pump();
}

std::vector<WPARAM> ButtonInHost::Commands(HWND from) const {
    std::vector<WPARAM> found;
    for (const HostWindow::Record& r : host.Of(WM_COMMAND)) {
        // A command whose lParam is not `from` is reported as a failure but is still collected, so
        // the returned list keeps its length.
        EXPECT_EQ((HWND)r.lParam, from);
        found.push_back(r.wParam);
    }
    return found;
}

void SetButtonState(CBitmapBtn& button, int hovered, BOOL checked, BOOL pressed, BOOL disabled) {
    button.m_nHovered = hovered;
    button.m_bChecked = checked;
    // The pressed state goes through BM_SETSTATE so the control's own pushed flag is set, not a
    // member of the wrapper.
    button.SendMessage(BM_SETSTATE, pressed);
    button.EnableWindow(!disabled);
}

std::wstring ToolText(CBitmapBtn& button, RECT* toolRect) {
    // The tooltip as the pointer finds it: its window is made on the first mouse message.
    MSG move = {button, WM_MOUSEMOVE, 0, kInside};
    button.PreTranslateMessage(&move);
    if (!button.m_toolTip.IsWindow()) return L"(no tooltip)";
    wchar_t text[80] = L"";
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = button;
    info.uId = 1;
    info.lpszText = text;
    button.m_toolTip.SendMessage(TTM_GETTEXTW, 80, (LPARAM)&info);
    // Cleared so the second query, TTM_GETTOOLINFOW, does not write text into the buffer again.
    info.lpszText = nullptr;
    if (toolRect && button.m_toolTip.SendMessage(TTM_GETTOOLINFOW, 0, (LPARAM)&info)) *toolRect = info.rect;
    return text;
}

void ExpectRightOnOneLine(CBitmapBtn& button) {
    button.SetCaption(L"", 0, TRUE);
    Pixels bare = PrintClient(button);
    button.SetCaption(L"HH HH HH HH HH HH", 0, TRUE);
    // Comparing against the captionless picture leaves only the text's ink, and a height of at
    // most 14 pixels means one line.
    RECT ink = DifferenceBounds(PrintClient(button), bare);
    EXPECT_LE(ink.bottom - ink.top, 14);
    button.SetCaption(L"HH", 0, TRUE);
    ink = DifferenceBounds(PrintClient(button), bare);
    // The button is 120 wide (50 to 170), so ink ending at 115 or beyond and starting past 80 lies
    // against the right edge.
    EXPECT_GE(ink.right, 115);
    EXPECT_GT(ink.left, 80);
}

}  // namespace ctltest
