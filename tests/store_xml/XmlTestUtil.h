// Shared checks of the XML document tests.
#pragma once
#include <string>

#include "XmlDoc.h"

namespace xmltest {

// The element tree in document order with every record field that a fresh parse
// would give, links checked on the way; equal texts mean equal indexes.
std::wstring DescribeIndex(const CXmlDoc& doc);

// Parses text in a new document and describes it.
std::wstring DescribeFreshParse(const std::wstring& text);

}  // namespace xmltest
