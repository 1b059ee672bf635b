// The settings library's process-wide state, shared by the page, its dialogs
// and the exports. Used on the host's UI thread only.
#pragma once
#include <windows.h>

#include "Wnd.h"
#include "XmlDoc.h"

class CPageInfoDlg;

// The library's skin, language, button-layout and key-table documents:
// Skins.xml, Strings.xml and Buttons.xml of the library folder, loaded at start-up
// (the language document again on a language change), and table.xml, loaded by
// the first key name that finds it.
extern CXmlDoc g_docSkins;
extern CXmlDoc g_docStrings;
extern CXmlDoc g_docButtons;
extern CXmlDoc g_docTable;
// Names these documents as the ones the skinned controls and the key texts
// read; the start-up loader calls it before the page makes any window.
void RegisterLibraryDocuments();

// The host's frame window while a page exists; only borrowed, never destroyed.
extern CWnd g_wndFrame;
// The one settings page, or null.
extern CPageInfoDlg* g_pPageInfoDlg;
// 1 while the key assignment or macro dialog is shown: the page then ignores
// its own buttons and does not drag the frame. The dialogs clear it when they
// hide themselves (the lighting dialog's cancel button too).
extern BOOL g_bSubDialogOpen;
// A sub-dialog hides itself: clears g_bSubDialogOpen and tells the page, which
// may follow a profile the keyboard chose while the dialog was open.
void EndSubDialog(HWND page);

// Dialog template ids of the library (registered at load).
constexpr UINT IDD_PAGE_CHILD = 4000;  // empty child dialog: the page and the lighting dialog
constexpr UINT IDD_POPUP = 4001;       // empty popup: key assignment, macro, warning dialogs
constexpr UINT IDD_BTN_MENU = 4002;    // empty borderless popup: the popup menus
