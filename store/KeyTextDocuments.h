// The documents the key names and key-function texts are read from. The
// settings library hands over its own at start-up; a program that names none
// gets names without the key table and no function texts.
#pragma once
#include "XmlDoc.h"

struct tagKEY_TEXT_DOCUMENTS {
    // "table.xml" of the library folder, loaded by the first key name that finds the file.
    CXmlDoc* pKeyTable;
    // The language document ("Strings.xml"): the key-function texts.
    CXmlDoc* pLanguage;
};

void SetKeyTextDocuments(const tagKEY_TEXT_DOCUMENTS& documents);
const tagKEY_TEXT_DOCUMENTS& GetKeyTextDocuments();
