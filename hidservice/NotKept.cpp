/*
 * Sends the debugger one line naming what was not kept, its path and the error code's text.
 */
#include "NotKept.h"

#include "StringFormat.h"
#include "XmlDoc.h"

void ReportNotKept(const wchar_t* what, const std::wstring& path, DWORD error) {
    SetLastError(error);
    const std::wstring reason = CXmlDoc::LastErrorText();
    OutputDebugStringW(FormatText(L"Linkward: %s %s: %s\n", what, path.c_str(), reason.c_str()).c_str());
}
