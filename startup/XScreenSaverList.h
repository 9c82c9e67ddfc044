// SPDX-License-Identifier: MIT
#pragma once
// velquine --add-to-xscreensaver: the user's own entry in xscreensaver's list of programs.
//
// xscreensaver 6 reads its list from the `programs:` setting of ~/.xscreensaver, and only
// where that file has none from its system-wide defaults (/etc/X11/app-defaults/XScreenSaver),
// which belong to Debian's xscreensaver-data and are no place for another package's entry. The
// entry is written as xscreensaver-settings writes its list: one program a line, each ending in
// `\n\` where the list goes on. Every other line of the file stays as it was.
#include <iosfwd>
#include <optional>
#include <string>

struct ListEdit {
    enum class Outcome {
        Added,          // text: the user's file with the entry at the end of its list
        Created,        // text: a new file, xscreensaver's default list with the entry at its end
        AlreadyListed,  // the list runs velquine already, enabled or not: nothing to write
        Refused,        // reason: why the file cannot be edited safely; nothing to write
    };
    Outcome outcome = Outcome::Refused;
    std::string text;
    std::string reason;  // one line, without a newline
};

// userFile: the content of ~/.xscreensaver, or nullopt when there is none. systemDefaults: the
// content of xscreensaver's app-defaults file, or nullopt when it cannot be read; it is needed
// only where the user's file has no list. command: the entry, such as "velquine --root".
ListEdit AddToProgramList(const std::optional<std::string>& userFile, const std::optional<std::string>& systemDefaults,
                          const std::string& command);

// The entry's command: "velquine --root" when `velquine` on `path` ($PATH) is the program at
// `self`, else the program's own path, so that xscreensaver finds it however it was installed.
std::string HackCommand(const std::string& self, const char* path);

// Edits (or creates) `home`/.xscreensaver in place, through a new file renamed over it, which
// keeps the file's mode and, where it is a link, the link. Says what it did in one line on
// `out`, or why it did nothing on `err`; returns the exit status (0 also when already listed).
int AddToXScreenSaver(const char* home, const std::string& systemDefaultsPath, const std::string& command,
                      std::ostream& out, std::ostream& err);
