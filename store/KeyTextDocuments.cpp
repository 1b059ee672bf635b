/*
 * Keeps one copy of the document pointers, replaced whole by each set; both start null.
 */
#include "KeyTextDocuments.h"

namespace {

tagKEY_TEXT_DOCUMENTS g_keyTextDocuments = {};

}  // namespace

void SetKeyTextDocuments(const tagKEY_TEXT_DOCUMENTS& documents) { g_keyTextDocuments = documents; }
const tagKEY_TEXT_DOCUMENTS& GetKeyTextDocuments() { return g_keyTextDocuments; }
