// SPDX-License-Identifier: MIT
#pragma once
// What Qt must find in the process's environment when its application object is made. Set
// before Qt starts, while no other thread runs, and kept for good (see base/UserEnvironment.h):
// the programs that the program starts get the user's own environment.

#include <string>

// Sets `name` for Qt unless the user set it.
void SetForQtUnlessSet(const char* name, const char* value);

// Qt needs a UTF-8 locale for its texts; under another (the C locale of a saver that a host
// starts with a bare environment) it chooses one itself and says so on stderr. This chooses the
// same one quietly: the user's locale with UTF-8 for its characters, else C.UTF-8.
void UseUtf8Characters();

// Qt looks in the user's runtime folder at its start, and says on stderr when $XDG_RUNTIME_DIR
// names none (a saver that a host starts with a bare environment) before it takes a folder of
// its own. This names the folder that is the user's: the session's (/run/user/UID), else the
// one Qt would take (/tmp/runtime-USER, made as Qt makes it), where it is the user's alone.
void UseRuntimeFolder();

// Whether Qt has a platform that $QT_QPA_PLATFORM names (any of its names, where it lists
// several), as Qt would find it; false, with one line for the user, when it has none: Qt would
// abort.
bool QtHasChosenPlatform(std::string& failure);
