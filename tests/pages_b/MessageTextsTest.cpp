// The words of the page's messages, from the installed language documents,
// without windows: each message says what happened, names the profile as the
// page does and the file at fault, says why and what the user can do, and
// exactly what reached the keyboard, in every language.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "DataFolder.h"
#include "MessageTexts.h"
#include "SkinLookup.h"
#include "TestSupport.h"

namespace {

// Each language's code goes with its strings document, relative to the staged device folder:
// English lies at the folder's root, the others under Skins\Languages\<code>.
const struct Language {
    const wchar_t* code;
    const wchar_t* file;
} kLanguages[] = {
    {L"EN", L"Strings.xml"},
    {L"GE", L"Skins\\Languages\\GE\\Strings.xml"},
    {L"FR", L"Skins\\Languages\\FR\\Strings.xml"},
    {L"JP", L"Skins\\Languages\\JP\\Strings.xml"},
    {L"KR", L"Skins\\Languages\\KR\\Strings.xml"},
    {L"CS", L"Skins\\Languages\\CS\\Strings.xml"},
    {L"CT", L"Skins\\Languages\\CT\\Strings.xml"},
};

// Each document is loaded at most once per run and kept in a function-static map keyed by its
// relative path, so every test here reads the same CXmlDoc. A document whose text is still empty
// counts as not loaded, and is loaded again, with its EXPECT, on the next call.
CXmlDoc& Staged(const wchar_t* file) {
    static std::map<std::wstring, CXmlDoc> documents;
    // operator[] default-constructs the entry on first use; the returned reference stays good
    // across later insertions, since std::map does not move its nodes.
    CXmlDoc& doc = documents[file];
    if (doc.Text().empty()) {
        EXPECT_TRUE(LoadXmlFile((testsupport::StageDeviceDir() + file).c_str(), doc));
    }
    return doc;
}
// The root document, for the tests that compare against English sentences word for word.
CXmlDoc& English() { return Staged(L"Strings.xml"); }

// One key of the document's WARN_STRING section; empty when the language lacks it.
std::wstring Warn(CXmlDoc& doc, const wchar_t* key) { return GetXmlValue(doc, L"WARN_STRING", key); }

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Each piece of the key's text between its arguments is in the message: the
// key's sentence is said, whatever was put into it.
::testing::AssertionResult Says(const std::wstring& message, CXmlDoc& doc, const wchar_t* key) {
    // The key's text is cut at each {…}, and every piece outside the braces must occur somewhere
    // in the message, in any order; what the arguments put in is not checked here. For "Could not
    // save {file}. {cause}" the pieces "Could not save " and ". " are looked for.
    const std::wstring text = Warn(doc, key);
    // A key the language lacks fails here, rather than passing with no pieces to look for.
    if (text.empty()) return ::testing::AssertionFailure() << "the language has no " << testing::PrintToString(key);
    size_t at = 0;
    while (at < text.size()) {
        // open is the next '{', or the text's end when there is none; min turns npos into
        // text.size(), so substr always gets a length that fits.
        const size_t open = std::min(text.find(L'{', at), text.size());
        const std::wstring piece = text.substr(at, open - at);
        // Empty pieces, such as the nothing between "}{" or before a leading '{', are skipped.
        if (!piece.empty() && !Contains(message, piece))
            return ::testing::AssertionFailure()
                   << testing::PrintToString(key) << " is not said: " << testing::PrintToString(piece) << " in "
                   << testing::PrintToString(message);
        // A '{' with no '}' after it ends the walk, and the rest of the text is not looked for.
        // When open is already text.size(), find gives npos, and the loop ends too.
        const size_t close = text.find(L'}', open);
        at = close == std::wstring::npos ? text.size() : close + 1;
    }
    return ::testing::AssertionSuccess();
}

// For every language, profile 0 is shown by the PCMODE caption alone, and profile 2 under its
// default name by the PROFILE word with its number, as its button says.
TEST(MessageTexts, ProfilesAreNamedAsThePageNamesThem) {
    for (const Language& language : kLanguages) {
        CXmlDoc& doc = Staged(language.file);
        SCOPED_TRACE(testing::PrintToString(std::wstring(language.code)));
        const std::wstring pcMode = GetXmlValue(doc, L"MAIN", L"PCMODE"),
                           profile = GetXmlValue(doc, L"MAIN", L"PROFILE");
        // Stops at the first language without PCMODE: an empty caption could otherwise equal an
        // empty shown name and pass.
        ASSERT_FALSE(pcMode.empty());
        EXPECT_EQ(ProfileShownName(doc, 0, L"Profile 0"), pcMode);
        EXPECT_EQ(ProfileShownName(doc, 2, L"Profile 2"), profile + L"2") << "the button's caption";
        // A name the user gave comes with the button it is under.
        for (const auto& named : {std::make_pair(1, L"Gaming"), std::make_pair(3, L"Profile 2")}) {
            // Profile 1 is named "Gaming" and profile 3 "Profile 2", a name that looks like
            // another profile's default; either way the shown text must hold both the button's
            // caption (PROFILE with the number) and the user's name.
            const std::wstring shown = ProfileShownName(doc, named.first, named.second);
            EXPECT_TRUE(Contains(shown, profile + std::to_wstring(named.first))) << testing::PrintToString(shown);
            EXPECT_TRUE(Contains(shown, named.second)) << testing::PrintToString(shown);
        }
        // A default name in any other language must not come out as the English "Profile 1";
        // English is left out because there the two can be the same.
        if (std::wstring(language.code) != L"EN") {
            EXPECT_NE(ProfileShownName(doc, 1, L"Profile 1"), L"Profile 1") << "named in English";
        }
    }
}

// Every message in every language: its sentences are the language's, with
// the profile, the file and the platform's words put in.
TEST(MessageTexts, EveryMessageReadsInEveryLanguage) {
    // Has spaces but no braces, so a '{' left in a message can only come from a key's text, and
    // the path can be looked for whole between two line breaks.
    const std::wstring file = L"C:\\users\\me\\AppData\\Roaming\\Orvek RT-P52 Keyboard\\Profiles\\Profile 1.profile";
    // The platform's own words for the sharing violation given to every builder; only kinds with
    // givesReason may contain them.
    const std::wstring reason = SystemErrorText(ERROR_SHARING_VIOLATION);
    // One message builder, the keys whose sentences it must say, and which of the profile, the
    // file and the platform's reason it must put in.
    struct Kind {
        const char* what;
        std::function<std::wstring(CXmlDoc&, const std::wstring& profile)> text;
        std::vector<const wchar_t*> says;
        bool namesProfile, namesFile, givesReason;
    };
    // Handed to NotSentText as reached = none and asked = whole: the first two parts were asked
    // and none of them reached the keyboard.
    const SentParts whole = {true, true, false}, none;
    const std::vector<Kind> kinds = {
        {"a profile's save",
         [&](CXmlDoc& d, const std::wstring& p) { return SaveFailureText(d, p, file, ERROR_SHARING_VIOLATION); },
         {L"SAVE_FAILED_PROFILE", L"CAUSE_HELD", L"SAVE_NOTHING_SENT", L"DETAIL"},
         true,
         true,
         true},
        {"another file's save",
         [&](CXmlDoc& d, const std::wstring&) { return SaveFailureText(d, L"", file, ERROR_SHARING_VIOLATION); },
         {L"SAVE_FAILED", L"CAUSE_HELD", L"SAVE_NOTHING_SENT"},
         false,
         true,
         true},
        {"a profile's read",
         [&](CXmlDoc& d, const std::wstring& p) { return ReadFailureText(d, p, file, ERROR_SHARING_VIOLATION); },
         {L"READ_FAILED_PROFILE", L"CAUSE_HELD", L"READ_NOTHING_SENT"},
         true,
         true,
         true},
        {"a macro's save",
         [&](CXmlDoc& d, const std::wstring&) {
             // A macro's name takes the place of a profile, so this kind need not name the
             // profile.
             return MacroSaveFailureText(d, L"Fire", file, ERROR_SHARING_VIOLATION);
         },
         {L"MACRO_SAVE_FAILED", L"CAUSE_HELD", L"SAVE_NOTHING_SENT"},
         false,
         true,
         true},
        {"a keyboard change not kept",
         [&](CXmlDoc& d, const std::wstring& p) {
             return KeyboardChangeNotKeptText(d, p, file, ERROR_SHARING_VIOLATION);
         },
         {L"KEYBOARD_CHANGE_NOT_KEPT", L"CAUSE_HELD"},
         true,
         true,
         true},
        {"a keyboard change of no known profile",
         [&](CXmlDoc& d, const std::wstring&) {
             return KeyboardChangeOfNoKnownProfileNotKeptText(d, file, ERROR_SHARING_VIOLATION);
         },
         {L"KEYBOARD_CHANGE_NO_PROFILE", L"CAUSE_HELD"},
         false,
         true,
         true},
        {"the offer to send again",
         [&](CXmlDoc& d, const std::wstring& p) { return SendAgainQuestion(d, p); },
         {L"NOT_SENT"},
         true,
         false,
         false},
    };
    // Each not-sent outcome with the key saying why, the key saying what the user can do, and
    // whether that message names a file.
    const struct {
        RequestOutcome outcome;
        const wchar_t* what;
        const wchar_t* todo;
        bool file;
    } outcomes[] = {
        {OUTCOME_OTHER_PROFILE, L"NOT_SENT_OTHER_PROFILE", L"DO_CHOOSE_IT", false},
        {OUTCOME_UNPLUGGED, L"NOT_SENT_UNPLUGGED", L"DO_PLUG_IN", false},
        {OUTCOME_CONFIG_UNREADABLE, L"NOT_SENT_CONFIG_UNREADABLE", L"DO_FREE_FILE", true},
        {OUTCOME_PROFILE_UNREADABLE, L"NOT_SENT_PROFILE_UNREADABLE", L"DO_FREE_FILE", true},
        {OUTCOME_MACRO_UNREADABLE, L"NOT_SENT_MACRO_UNREADABLE", L"DO_FREE_FILE", true},
        {OUTCOME_NO_LINKWARD, L"NOT_SENT_NO_LINKWARD", L"DO_START_LINKWARD", false},
        {OUTCOME_LINKWARD_STOPPED, L"NOT_SENT_LINKWARD_STOPPED", L"DO_START_LINKWARD", false},
        {OUTCOME_LEFT_UNSENT, L"NOT_SENT_LEFT_UNSENT", L"DO_APPLY", false},
    };
    // The seven kinds above, then one "not sent" kind for each of the eight outcomes.
    std::vector<Kind> all = kinds;
    for (const auto& o : outcomes) {
        // With nothing reached, only the unreadable-macro outcome must say REACHED_ALL_BUT; every
        // other outcome must say REACHED_NOTHING.
        all.push_back(
            {"not sent",
             [&, o](CXmlDoc& d, const std::wstring& p) {
                 // o is captured by value, so each lambda keeps its own outcome once the loop
                 // moves on; the file is passed only to outcomes that name one, an empty string
                 // otherwise.
                 return NotSentText(d, p, o.outcome, o.file ? file : L"", none, whole);
             },
             {o.what, o.todo, o.outcome == OUTCOME_MACRO_UNREADABLE ? L"REACHED_ALL_BUT" : L"REACHED_NOTHING"},
             true,
             o.file,
             false});
    }
    for (const Language& language : kLanguages) {
        CXmlDoc& doc = Staged(language.file);
        // The profile is named in each language's own words, so namesProfile looks for the
        // translated caption.
        const std::wstring profile = ProfileShownName(doc, 1, L"Profile 1");
        for (const Kind& kind : all) {
            const std::wstring text = kind.text(doc, profile);
            // The trace carries the kind, the language and the whole text, so any failed check
            // below shows the message it read.
            SCOPED_TRACE(std::string(kind.what) + " in " + testing::PrintToString(std::wstring(language.code)) + ": " +
                         testing::PrintToString(text));
            for (const wchar_t* key : kind.says) EXPECT_TRUE(Says(text, doc, key));
            if (kind.namesProfile) {
                EXPECT_TRUE(Contains(text, profile));
            }
            // Checked both ways: a kind that names the file must put the path on a line of its
            // own, and one that names no file must not have it framed so.
            EXPECT_EQ(Contains(text, L"\n" + file + L"\n"), kind.namesFile) << "a path stands on its own";
            // The platform's reason is in the text exactly when the kind gives one.
            EXPECT_EQ(Contains(text, reason), kind.givesReason);
            // A brace left anywhere means a placeholder was not filled in, since neither the path
            // nor the profile name holds one.
            EXPECT_FALSE(Contains(text, L"{")) << "an argument was left out";
            for (const wchar_t* key : kind.says) {
                // Any key whose text holds {apply} must show the page's own Apply caption, from
                // the MAIN section.
                if (Contains(Warn(doc, key), L"{apply}")) {
                    EXPECT_TRUE(Contains(text, GetXmlValue(doc, L"MAIN", L"APPLY"))) << "Apply named as on the page";
                }
            }
        }
    }
}

// Sentences follow one another with a space, in Chinese and Japanese without one.
TEST(MessageTexts, SentencesFollowAsTheirLanguageWrites) {
    for (const Language& language : kLanguages) {
        CXmlDoc& doc = Staged(language.file);
        // A full disk has SaveFailureText put CAUSE_DISK_FULL straight before SAVE_NOTHING_SENT,
        // so the two keys' join shows what stands between sentences.
        const std::wstring text = SaveFailureText(doc, L"", L"C:\\x.profile", ERROR_DISK_FULL);
        const std::wstring code = language.code;
        // JP, CS and CT join with nothing between sentences; every other language joins with one
        // space.
        const std::wstring between = code == L"JP" || code == L"CS" || code == L"CT" ? L"" : L" ";
        EXPECT_TRUE(Contains(text, Warn(doc, L"CAUSE_DISK_FULL") + between + Warn(doc, L"SAVE_NOTHING_SENT")))
            << testing::PrintToString(text);
    }
}

// What reached the keyboard of what the request asked: nothing, or all but
// the parts that did not.
TEST(MessageTexts, WhatReachedTheKeyboardIsSaidExactly) {
    // What the request asked, what reached the keyboard, and a phrase the English message must
    // hold. From asked {true, true, false} and reached {false, true, false}, only the first part
    // is missing, and the message says "but the lighting".
    const struct {
        const char* what;
        RequestOutcome outcome;
        SentParts asked, reached;
        const wchar_t* said;
    } cases[] = {
        {"nothing of a reset upload", OUTCOME_OTHER_PROFILE, {true, true, true}, {}, L"No part of it reached"},
        {"the keys, not the lighting",
         OUTCOME_UNPLUGGED,
         {true, true, false},
         {false, true, false},
         L"All of it reached the keyboard but the lighting."},
        {"the reset alone",
         OUTCOME_OTHER_PROFILE,
         {true, true, true},
         {false, false, true},
         L"All of it reached the keyboard but the key map with its macros and the lighting."},
        {"the lighting, not the keys",
         OUTCOME_UNPLUGGED,
         {true, true, false},
         {true, false, false},
         L"All of it reached the keyboard but the key map with its macros."},
        {"PC mode's lighting", OUTCOME_UNPLUGGED, {true, false, false}, {}, L"No part of it reached"},
        {"all but an unread macro",
         OUTCOME_MACRO_UNREADABLE,
         {true, true, false},
         {true, false, false},
         L"All of it reached the keyboard but that key's macro. The keyboard keeps its old macro for that key."},
        {"an unread macro and the lighting",
         OUTCOME_MACRO_UNREADABLE,
         {true, true, false},
         {},
         L"All of it reached the keyboard but that key's macro and the lighting."},
    };
    for (const auto& c : cases) {
        // Reached goes before asked; no file is passed, so only the sentences about what reached
        // the keyboard are checked.
        const std::wstring text = NotSentText(English(), L"Profile 1", c.outcome, L"", c.reached, c.asked);
        EXPECT_TRUE(Contains(text, c.said)) << c.what << ": " << testing::PrintToString(text);
    }
}

// Why a file failed, with what the user can do about it, follows the error.
TEST(MessageTexts, TheCauseFollowsTheError) {
    // Each error with a phrase the English save message must hold; errors with one cause share a
    // phrase, as the sharing and lock violations do.
    const struct {
        DWORD error;
        const wchar_t* said;
    } cases[] = {
        {ERROR_SHARING_VIOLATION, L"Another program holds the file"},
        {ERROR_LOCK_VIOLATION, L"Another program holds the file"},
        {ERROR_DISK_FULL, L"The disk is full. Free some space"},
        {ERROR_HANDLE_DISK_FULL, L"The disk is full. Free some space"},
        {ERROR_ACCESS_DENIED, L"read-only, or your account has no right"},
        {ERROR_WRITE_PROTECT, L"read-only, or your account has no right"},
        {ERROR_FILE_NOT_FOUND, L"is not there"},
        {ERROR_CANT_RESOLVE_FILENAME, L"a link to it leads nowhere"},
        {ERROR_FILENAME_EXCED_RANGE, L"path is too long"},
        {ERROR_INVALID_NAME, L"This name cannot name a file"},
        {ERROR_FILE_CORRUPT, L"The file is damaged"},
        {ERROR_GEN_FAILURE, L"Try again. If it fails again"},
        {ERROR_SUCCESS, L"Try again. If it fails again"},  // a write that failed without a reason
    };
    for (const auto& c : cases) {
        // An empty profile gives the message of a file that is not a profile.
        const std::wstring text = SaveFailureText(English(), L"", L"C:\\x.profile", c.error);
        EXPECT_TRUE(Contains(text, c.said)) << c.error << ": " << testing::PrintToString(text);
        // A failure with no error code is told as ERROR_WRITE_FAULT, number and platform words
        // alike; any other error is told as it is, such as "Error 112: " followed by the
        // platform's text for ERROR_DISK_FULL.
        const DWORD told = c.error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : c.error;
        EXPECT_TRUE(Contains(text, L"Error " + std::to_wstring(told) + L": " + SystemErrorText(told)))
            << testing::PrintToString(text);
    }
    // A data folder another program keeps busy names the folder; the
    // platform's words would only say that a wait ran out.
    const std::wstring busy = ReadFailureText(English(), L"", L"C:\\x.profile", ERROR_TIMEOUT);
    EXPECT_TRUE(Contains(busy, L"The data folder is busy")) << testing::PrintToString(busy);
    // The data folder's path starts a line of its own.
    EXPECT_TRUE(Contains(busy, L"\n" + GetDataFolder())) << testing::PrintToString(busy);
    EXPECT_FALSE(Contains(busy, SystemErrorText(ERROR_TIMEOUT)));
}

// Every placeholder is filled in a single pass: a value that holds "{profile}" is not filled
// again, every occurrence of a known name is filled, and an unknown name such as {other}, or a
// lone '{', stays as it is.
TEST(MessageTexts, ArgumentsArePutInOnce) {
    EXPECT_EQ(FillIn(L"{file}: {profile}, {other}", {{L"file", L"C:\\{profile}\\a"}, {L"profile", L"P1"}}),
              L"C:\\{profile}\\a: P1, {other}");
    EXPECT_EQ(FillIn(L"{profile} and {profile} {", {{L"profile", L"P1"}}), L"P1 and P1 {");
}

}  // namespace
