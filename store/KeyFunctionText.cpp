#include "KeyFunctions.h"
#include "SkinLookup.h"

std::wstring GetKeyFunctionText(int code)
{
    const tagKEY_FUNCTION_TEXT* entry = FindKeyFunctionText(code);
    if (!entry)
        return L"";
    return GetXmlValue(g_docStrings, entry->pszSection, entry->pszKey);
}
