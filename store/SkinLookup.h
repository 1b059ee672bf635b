// Lookups in the skin, language and key-table documents, which all share one
// shape: a root holding sections that hold keys whose text is the value.
#pragma once
#include <windows.h>
#include <string>

#include "XmlDoc.h"

// A control's place parsed from a layout value "kind,x,y,width,height,...,name,flag".
struct tagSKIN_RECT {
    RECT rcPos;            // left, top, left + width, top + height
    std::wstring strName;  // the field before the last comma: the tooltip
    BOOL bFlag;            // the value holds "TRUE"
};

// Loads and parses a document; a file that cannot be read leaves it empty.
// FALSE with the reason as the thread's last error (ERROR_FILE_CORRUPT when
// the text does not parse).
BOOL LoadXmlFile(const wchar_t* path, CXmlDoc& doc);

// The text of element key inside the first element section under the root;
// a same-named section nested in it is searched when the key is not there.
std::wstring GetXmlValue(CXmlDoc& doc, const wchar_t* section, const wchar_t* key);

// Fills rcPos, strName and bFlag; fields that cannot be read keep the caller's values.
int ParseSkinRect(const wchar_t* value, tagSKIN_RECT& rect);

// Writes value as the text of the next element of that name at the current level,
// in place of all it held (child elements included), adding the element after
// the current one when none follows; it becomes current.
BOOL WriteXmlInt(CXmlDoc& doc, int value, const wchar_t* name);
