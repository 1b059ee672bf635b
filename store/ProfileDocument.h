// The document of a profile file: its values read into a record, and a
// record's values written into it, element by element in the file's order.
#pragma once
#include "ProfileRecords.h"
#include "XmlDoc.h"

// What the document holds goes into data; fields it lacks keep their values.
// held (may be null) gets the parts it gave.
void ReadProfileDocument(CXmlDoc& doc, tagPROFILE_DATA& data, tagPROFILE_PARTS* held = nullptr);

// Writes data's values into the document, updating its elements in place and
// adding those missing. With read (the record as read from this document),
// only the values that differ from it are written: the others, and elements
// missing for them, stay as they were. FALSE when a value could not be written.
bool WriteProfileDocument(CXmlDoc& doc, const tagPROFILE_DATA& data, const tagPROFILE_DATA* read = nullptr);
