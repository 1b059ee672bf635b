#include "KeyFunctions.h"
#include "KeyTextDocuments.h"
#include "SkinLookup.h"

// Finds the code's section and key with FindKeyFunctionText and reads that entry from the shared
// language document.
std::wstring GetKeyFunctionText(int code) {
    const tagKEY_FUNCTION_TEXT* entry = FindKeyFunctionText(code);
    CXmlDoc* language = GetKeyTextDocuments().pLanguage;
    if (!entry || !language) return L"";
    return GetXmlValue(*language, entry->pszSection, entry->pszKey);
}
