// The words of the page's messages and questions, from the language
// document's section WARN_STRING, without windows.
//
// A message is built sentence by sentence: each key's text, with its
// arguments put in by name ("{profile}" becomes the profile as the page names
// it), follows the sentence before it; a path stands in a paragraph of its
// own, as it is, so that it wraps at its folders; the platform's own text for
// an error comes last. A missing key gives an empty sentence, as every
// missing text of the language document does.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ConfigFile.h"
#include "PageRequests.h"
#include "XmlDoc.h"

// {name} becomes value, for each pair.
using TextArguments = std::vector<std::pair<std::wstring, std::wstring>>;
std::wstring FillIn(std::wstring text, const TextArguments& arguments);

class CMessageText {
public:
    explicit CMessageText(CXmlDoc& strings) : m_strings(strings) {}
    // The key's text, arguments put in, after what the paragraph holds.
    CMessageText& Say(const wchar_t* key, const TextArguments& arguments = {});
    // A paragraph of its own holding the text as it is (a path); none for an empty text.
    CMessageText& Quote(const std::wstring& text);
    // The platform's text for the error, in a paragraph of its own.
    CMessageText& Detail(DWORD error);
    std::wstring Text() const;

private:
    void Append(const std::wstring& sentence);
    CXmlDoc& m_strings;
    std::vector<std::wstring> m_paragraphs;
    bool m_newParagraph = true;
};

// The platform's text for the error ("Error <n>" when it has none).
std::wstring SystemErrorText(DWORD error);

// A profile as the page's buttons name it: MAIN/PCMODE for slot 0, the
// MAIN/PROFILE text and the slot's number for the others. A name the user
// gave (not the slot's default "Profile <slot>") follows it, as
// WARN_STRING/PROFILE_NAMED puts them together.
std::wstring ProfileShownName(CXmlDoc& strings, int slot, const std::wstring& storedName);

// The save failed (nothing was written): what, where, why and what to do.
// profile: the profile whose changes these were, as shown; empty when the
// save was not one profile's. A failure without a reason is a write fault.
std::wstring SaveFailureText(CXmlDoc& strings, const std::wstring& profile, const std::wstring& path, DWORD error);
// The same for a read; profile: the profile the file holds, as shown, or empty.
std::wstring ReadFailureText(CXmlDoc& strings, const std::wstring& profile, const std::wstring& path, DWORD error);
// A macro the editor could not save (named when it has a name).
std::wstring MacroSaveFailureText(CXmlDoc& strings, const std::wstring& macro, const std::wstring& path, DWORD error);

// Work saved and not on the keyboard, or not all of it: why (outcome), the
// file at fault where one is, what reached the keyboard of what was asked
// (nothing, or all but some parts) and what the user can do.
std::wstring NotSentText(CXmlDoc& strings, const std::wstring& profile, RequestOutcome outcome,
                         const std::wstring& file, const SentParts& reached, const SentParts& asked);
// A lighting change made on the keyboard that could not be kept in the file
// of that profile, or in no profile's file (config.ini could not be read).
std::wstring KeyboardChangeNotKeptText(CXmlDoc& strings, const std::wstring& profile, const std::wstring& path,
                                       DWORD error);
std::wstring KeyboardChangeOfNoKnownProfileNotKeptText(CXmlDoc& strings, const std::wstring& configPath, DWORD error);
// The offer to send saved work that is not on the keyboard.
std::wstring SendAgainQuestion(CXmlDoc& strings, const std::wstring& profile);
