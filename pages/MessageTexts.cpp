#include "MessageTexts.h"

#include "DataFolder.h"
#include "SkinLookup.h"
#include "StringFormat.h"

namespace {

const wchar_t kSection[] = L"WARN_STRING";

// Chinese and Japanese sentences follow each other without a space.
bool EndsInWideScript(const std::wstring& text) { return !text.empty() && text.back() >= 0x2E80; }

// Why a file failed, with what the user can do about it.
const wchar_t* CauseKey(DWORD error) {
    // Several codes share one cause, and any code not listed here, ERROR_WRITE_FAULT and
    // ERROR_READ_FAULT among them, gets CAUSE_OTHER.
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return L"CAUSE_HELD";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return L"CAUSE_DISK_FULL";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED: return L"CAUSE_DENIED";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_CANT_RESOLVE_FILENAME: return L"CAUSE_MISSING";
    // Only another program holding the data folder's lock keeps the store
    // waiting this long.
    case ERROR_TIMEOUT: return L"CAUSE_BUSY";
    case ERROR_FILENAME_EXCED_RANGE: return L"CAUSE_TOO_LONG";
    case ERROR_INVALID_NAME: return L"CAUSE_BAD_NAME";
    case ERROR_FILE_CORRUPT:
    case ERROR_HANDLE_EOF:
    case ERROR_NO_UNICODE_TRANSLATION:
    case ERROR_FILE_TOO_LARGE:
    case ERROR_INVALID_DATA: return L"CAUSE_DAMAGED";
    default: return L"CAUSE_OTHER";
    }
}

// head (with its arguments), the file, why and what to do, what it meant
// (consequence, may be null), and the platform's words. A file without a
// path, while the data folder is refused, is told as that refusal: the
// folder is what the user can mend.
std::wstring FileFailureText(CXmlDoc& strings, const wchar_t* head, const TextArguments& arguments,
                             const std::wstring& path, DWORD error, DWORD fallback, const wchar_t* consequence) {
    // An empty path while the data folder is refused overrides the given error. The folder is
    // shown instead, and the cause is CAUSE_FOLDER_TOO_DEEP with ERROR_FILENAME_EXCED_RANGE as the
    // code.
    std::wstring shown = path;
    const wchar_t* cause = nullptr;
    if (path.empty() && DataFolderRefused()) {
        shown = GetDataFolder();
        error = ERROR_FILENAME_EXCED_RANGE;
        cause = L"CAUSE_FOLDER_TOO_DEEP";
    }
    // The fallback is used only when no error came. For example, SaveFailureText with
    // ERROR_SUCCESS tells CAUSE_OTHER and the detail of ERROR_WRITE_FAULT.
    if (error == ERROR_SUCCESS) error = fallback;
    CMessageText text(strings);
    text.Say(head, arguments).Quote(shown).Say(cause ? cause : CauseKey(error));
    // A timeout quotes the data folder after the cause, since the wait was on that folder's lock.
    if (error == ERROR_TIMEOUT) text.Quote(GetDataFolder());
    if (consequence) text.Say(consequence);
    // The platform's words for a busy lock say only that a wait ran out.
    if (error != ERROR_TIMEOUT) text.Detail(error);
    return text.Text();
}

// Each entry pairs an outcome with its two sentence keys. WordsOf takes the first entry whose
// outcome matches.
struct OutcomeWords {
    RequestOutcome outcome;
    const wchar_t* what;  // what happened, naming the profile
    const wchar_t* todo;  // what the user can do, and when it is offered again
};
const OutcomeWords kOutcomeWords[] = {
    {OUTCOME_OTHER_PROFILE, L"NOT_SENT_OTHER_PROFILE", L"DO_CHOOSE_IT"},
    {OUTCOME_UNPLUGGED, L"NOT_SENT_UNPLUGGED", L"DO_PLUG_IN"},
    {OUTCOME_CONFIG_UNREADABLE, L"NOT_SENT_CONFIG_UNREADABLE", L"DO_FREE_FILE"},
    {OUTCOME_PROFILE_UNREADABLE, L"NOT_SENT_PROFILE_UNREADABLE", L"DO_FREE_FILE"},
    {OUTCOME_MACRO_UNREADABLE, L"NOT_SENT_MACRO_UNREADABLE", L"DO_FREE_FILE"},
    {OUTCOME_NO_LINKWARD, L"NOT_SENT_NO_LINKWARD", L"DO_START_LINKWARD"},
    {OUTCOME_LINKWARD_STOPPED, L"NOT_SENT_LINKWARD_STOPPED", L"DO_START_LINKWARD"},
    {OUTCOME_LEFT_UNSENT, L"NOT_SENT_LEFT_UNSENT", L"DO_APPLY"},
};
// Returned for any outcome the table lacks, OUTCOME_DONE included. Its outcome field is never
// compared.
const OutcomeWords kUnknownOutcome = {OUTCOME_DONE, L"NOT_SENT_UNKNOWN", L"DO_APPLY"};

const OutcomeWords& WordsOf(RequestOutcome outcome) {
    for (const OutcomeWords& words : kOutcomeWords)
        if (words.outcome == outcome) return words;
    return kUnknownOutcome;
}

// "All but ..." or "nothing": what reached the keyboard of what was asked.
// An unread macro's upload sent the rest of the keys: its macro is the part
// of the keys that is missing.
void TellWhatReached(CMessageText& text, CXmlDoc& strings, RequestOutcome outcome, const SentParts& reached,
                     const SentParts& asked) {
    // An unreadable macro still sent the rest of the keys, so something counts as reached from the
    // start.
    const bool macroMissing = outcome == OUTCOME_MACRO_UNREADABLE;
    std::vector<std::wstring> missing;
    bool anyReached = macroMissing;
    // The parts are listed in the order reset, keys, lighting, and that order is the missing
    // list's order. When the macro is missing, the keys entry is named PART_MACRO and counted as
    // not reached.
    const struct {
        bool asked, reached;
        const wchar_t* name;
    } parts[] = {{asked.reset, reached.reset, L"PART_RESET"},
                 {asked.keys, reached.keys && !macroMissing, macroMissing ? L"PART_MACRO" : L"PART_KEYS"},
                 {asked.lighting, reached.lighting, L"PART_LIGHTING"}};
    for (const auto& part : parts) {
        if (!part.asked) continue;
        if (part.reached) anyReached = true;
        else missing.push_back(GetXmlValue(strings, kSection, part.name));
    }
    // Even when keys were not asked for, the macro comes first. For example, with only lighting
    // asked and reached, the missing list is just the macro, and the text says "all but" it.
    if (macroMissing && !asked.keys) missing.insert(missing.begin(), GetXmlValue(strings, kSection, L"PART_MACRO"));
    if (missing.empty()) return;
    // When nothing reached, the text is one sentence with no list of parts.
    if (!anyReached) {
        text.Say(L"REACHED_NOTHING");
        return;
    }
    // The list holds at most three entries, because the macro is inserted only when the keys entry
    // was skipped. One entry stands alone; two or three fill PARTS_TWO or PARTS_THREE.
    std::wstring list = missing[0];
    if (missing.size() == 2)
        list = FillIn(GetXmlValue(strings, kSection, L"PARTS_TWO"), {{L"first", missing[0]}, {L"second", missing[1]}});
    if (missing.size() == 3)
        list = FillIn(GetXmlValue(strings, kSection, L"PARTS_THREE"),
                      {{L"first", missing[0]}, {L"second", missing[1]}, {L"third", missing[2]}});
    text.Say(L"REACHED_ALL_BUT", {{L"parts", list}});
}

}  // namespace

// Each {name} with a matching argument becomes its value, and the last matching pair wins. For
// example, "Save {profile}" with profile=P1 gives "Save P1". An unknown {name} stays as written,
// braces included. Text after a '{' with no closing '}' is copied unchanged.
std::wstring FillIn(std::wstring text, const TextArguments& arguments) {
    // One pass: a value that holds braces (a path may) is not filled in again.
    std::wstring filled;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'{', at), close = open == std::wstring::npos ? open : text.find(L'}', open);
        if (close == std::wstring::npos) break;
        filled += text.substr(at, open - at);
        const std::wstring name = text.substr(open + 1, close - open - 1);
        const std::wstring* value = nullptr;
        for (const auto& argument : arguments)
            if (argument.first == name) value = &argument.second;
        filled += value ? *value : text.substr(open, close + 1 - open);
        at = close + 1;
    }
    return filled + text.substr(at);
}

// A key missing from the language document gives an empty text, which Append drops, so no stray
// space appears.
CMessageText& CMessageText::Say(const wchar_t* key, const TextArguments& arguments) {
    Append(FillIn(GetXmlValue(m_strings, kSection, key), arguments));
    return *this;
}

// An empty text neither adds a paragraph nor forces a new one, so the next sentence joins the
// paragraph before.
CMessageText& CMessageText::Quote(const std::wstring& text) {
    if (text.empty()) return *this;
    m_paragraphs.push_back(text);
    m_newParagraph = true;
    return *this;
}

// The flag is set before and after the detail. This puts the detail in its own paragraph and
// starts whatever follows in a new one.
CMessageText& CMessageText::Detail(DWORD error) {
    m_newParagraph = true;
    Say(L"DETAIL", {{L"code", std::to_wstring(error)}, {L"reason", SystemErrorText(error)}});
    m_newParagraph = true;
    return *this;
}

// A sentence starts a paragraph on the first call, or after a quote or detail. Otherwise it is
// joined to the last paragraph with a space, and no space is added when that paragraph ends at or
// above U+2E80.
void CMessageText::Append(const std::wstring& sentence) {
    if (sentence.empty()) return;
    if (m_newParagraph || m_paragraphs.empty()) {
        m_paragraphs.push_back(sentence);
    } else {
        std::wstring& paragraph = m_paragraphs.back();
        if (!EndsInWideScript(paragraph)) paragraph += L' ';
        paragraph += sentence;
    }
    m_newParagraph = false;
}

// Paragraphs are joined with single newlines, with none at the start or end.
std::wstring CMessageText::Text() const {
    std::wstring text;
    for (const std::wstring& paragraph : m_paragraphs) {
        if (!text.empty()) text += L'\n';
        text += paragraph;
    }
    return text;
}

// The error is set as the thread's last error before LastErrorText is asked. An empty answer gives
// "Error 5" for error 5.
std::wstring SystemErrorText(DWORD error) {
    SetLastError(error);
    const std::wstring text = CXmlDoc::LastErrorText();
    return text.empty() ? FormatText(L"Error %u", (unsigned)error) : text;
}

// Slot 0 is named by MAIN/PCMODE. Other slots use MAIN/PROFILE directly followed by the slot
// number. The stored name is added only when it is neither empty nor the default, which is
// "Profile 2" for slot 2.
std::wstring ProfileShownName(CXmlDoc& strings, int slot, const std::wstring& storedName) {
    const std::wstring button = slot == 0
                                    ? GetXmlValue(strings, L"MAIN", L"PCMODE")
                                    : FormatText(L"%s%d", GetXmlValue(strings, L"MAIN", L"PROFILE").c_str(), slot);
    if (storedName.empty() || storedName == FormatText(L"Profile %d", slot)) return button;
    return FillIn(GetXmlValue(strings, kSection, L"PROFILE_NAMED"), {{L"button", button}, {L"name", storedName}});
}

// Naming the profile picks SAVE_FAILED_PROFILE. A failure with no error is told as a write fault.
std::wstring SaveFailureText(CXmlDoc& strings, const std::wstring& profile, const std::wstring& path, DWORD error) {
    return FileFailureText(strings, profile.empty() ? L"SAVE_FAILED" : L"SAVE_FAILED_PROFILE", {{L"profile", profile}},
                           path, error, ERROR_WRITE_FAULT, L"SAVE_NOTHING_SENT");
}

// A read with no error is told as ERROR_READ_FAULT.
std::wstring ReadFailureText(CXmlDoc& strings, const std::wstring& profile, const std::wstring& path, DWORD error) {
    return FileFailureText(strings, profile.empty() ? L"READ_FAILED" : L"READ_FAILED_PROFILE", {{L"profile", profile}},
                           path, error, ERROR_READ_FAULT, L"READ_NOTHING_SENT");
}

// An unnamed macro picks MACRO_SAVE_FAILED_UNNAMED. The failure is then told as any save failure
// is.
std::wstring MacroSaveFailureText(CXmlDoc& strings, const std::wstring& macro, const std::wstring& path, DWORD error) {
    return FileFailureText(strings, macro.empty() ? L"MACRO_SAVE_FAILED_UNNAMED" : L"MACRO_SAVE_FAILED",
                           {{L"macro", macro}}, path, error, ERROR_WRITE_FAULT, L"SAVE_NOTHING_SENT");
}

std::wstring NotSentText(CXmlDoc& strings, const std::wstring& profile, RequestOutcome outcome,
                         const std::wstring& file, const SentParts& reached, const SentParts& asked) {
    const OutcomeWords& words = WordsOf(outcome);
    CMessageText text(strings);
    text.Say(words.what, {{L"profile", profile}}).Quote(file);
    TellWhatReached(text, strings, outcome, reached, asked);
    if (outcome == OUTCOME_MACRO_UNREADABLE) text.Say(L"MACRO_KEPT");
    // The page's own word for Apply.
    text.Say(words.todo, {{L"apply", GetXmlValue(strings, L"MAIN", L"APPLY")}});
    return text.Text();
}

// No consequence sentence follows the cause here.
std::wstring KeyboardChangeNotKeptText(CXmlDoc& strings, const std::wstring& profile, const std::wstring& path,
                                       DWORD error) {
    return FileFailureText(strings, L"KEYBOARD_CHANGE_NOT_KEPT", {{L"profile", profile}}, path, error,
                           ERROR_WRITE_FAULT, nullptr);
}

// The head takes no arguments, because no profile is known.
std::wstring KeyboardChangeOfNoKnownProfileNotKeptText(CXmlDoc& strings, const std::wstring& configPath, DWORD error) {
    return FileFailureText(strings, L"KEYBOARD_CHANGE_NO_PROFILE", {}, configPath, error, ERROR_READ_FAULT, nullptr);
}

// A single sentence, with no file and no error detail.
std::wstring SendAgainQuestion(CXmlDoc& strings, const std::wstring& profile) {
    return CMessageText(strings).Say(L"NOT_SENT", {{L"profile", profile}}).Text();
}
