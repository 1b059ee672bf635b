// Symbolic links for the tests of files kept through a link.
#pragma once
#include <string>

namespace testsupport {

// Makes linkPath a symbolic link to target, a path relative to the link's
// folder. Wine 8's CreateSymbolicLinkW reports success and makes nothing;
// there the system's own ln makes it, in the Unix folder that Wine maps the
// link's folder to. False when no link could be made.
bool MakeSymbolicLink(const std::wstring& linkPath, const std::wstring& relativeTarget);

// True when both paths name one file (the same volume and file index).
bool SameFile(const std::wstring& a, const std::wstring& b);

}  // namespace testsupport
