// What a launch-program key actually starts: the stored path, or the target of
// the shortcut it names.
#pragma once
#include <windows.h>

#include <string>

// The target of a shortcut: an advertised (Windows Installer) shortcut gives
// its component's path, a shell link its target. FALSE with an empty buffer
// when the path is no shortcut. The buffer holds MAX_PATH characters.
// Shell links need COM on the calling thread.
BOOL ResolveShortcutTarget(const wchar_t* path, wchar_t* target);

// The path to hand to the shell for a stored launch path: the shortcut's
// target when it resolves to one (with " (x86)" removed when that target does
// not exist), otherwise the stored path itself; never an empty path for a
// stored path that is not empty.
std::wstring LaunchPathFor(const std::wstring& stored);

// The choice above once the shortcut is resolved, separated so that the rule
// can be checked without shortcuts: resolved tells whether resolution
// succeeded, targetExists whether the target's attributes could be read.
std::wstring ChooseLaunchPath(const std::wstring& stored, BOOL resolved, const std::wstring& target, BOOL targetExists);
