// SPDX-License-Identifier: MIT
#include "startup/XScreenSaverList.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// xscreensaver-settings' layout: the command from column 32, its end marker at column 76.
constexpr std::size_t kCommandColumn = 32;
constexpr std::size_t kMarkerColumn = 72;

std::string EntryLine(const std::string& command, bool continued) {
    std::string line(kCommandColumn / 8, '\t');
    line += command;
    for (std::size_t column = kCommandColumn + command.size(); column < kMarkerColumn; column = (column / 8 + 1) * 8)
        line += '\t';
    return line + "    \\n" + (continued ? "\\" : "");
}

std::string TrimRight(const std::string& text) {
    const std::size_t end = text.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string Trim(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : TrimRight(text.substr(begin));
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct Lines {
    std::vector<std::string> lines;
    bool finalNewline = true;
};

Lines SplitLines(const std::string& text) {
    Lines split;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            split.lines.push_back(text.substr(start));
            split.finalNewline = false;
            break;
        }
        split.lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return split;
}

std::string JoinLines(const Lines& split) {
    std::string text;
    for (std::size_t i = 0; i < split.lines.size(); ++i) {
        text += split.lines[i];
        if (i + 1 < split.lines.size() || split.finalNewline) text += '\n';
    }
    return text;
}

// A setting: its name, and the lines it spans (the first, and the last one it continues to).
struct Setting {
    std::string name;
    std::size_t first = 0, last = 0;
};

// Comments, blank lines and `name: value` settings, whose lines go on after a trailing `\`.
// Anything else is a file this program does not understand, and so must not rewrite.
std::optional<std::vector<Setting>> ReadSettings(const Lines& split, std::string& reason) {
    std::vector<Setting> settings;
    bool continued = false;
    for (std::size_t i = 0; i < split.lines.size(); ++i) {
        const std::string& line = split.lines[i];
        if (line.find('\0') != std::string::npos) {
            reason = "it is not a text file";
            return std::nullopt;
        }
        if (continued) {
            settings.back().last = i;
        } else {
            const std::string text = Trim(line);
            if (text.empty() || text[0] == '#' || text[0] == '!') continue;
            const std::size_t colon = text.find(':');
            const std::string name = colon == std::string::npos ? std::string() : TrimRight(text.substr(0, colon));
            const bool named = !name.empty() && name.find_first_of(" \t") == std::string::npos;
            if (!named) {
                reason = "line " + std::to_string(i + 1) + " is neither a setting nor a comment";
                return std::nullopt;
            }
            settings.push_back({name, i, i});
        }
        continued = EndsWith(line, "\\");
    }
    return settings;
}

// The setting's value: the text after its colon, its lines joined.
std::string Value(const Lines& split, const Setting& setting) {
    std::string value;
    for (std::size_t i = setting.first; i <= setting.last; ++i) {
        std::string line = split.lines[i];
        if (i == setting.first) line = line.substr(line.find(':') + 1);
        if (EndsWith(line, "\\")) line.pop_back();
        value += line;
    }
    return value;
}

// An entry is `[-] [visual:] command`; it runs velquine when the command's program is velquine.
bool RunsVelquine(std::string entry) {
    entry = Trim(entry);
    if (!entry.empty() && entry[0] == '-') entry = Trim(entry.substr(1));
    const std::size_t word = entry.find_first_of(" \t");
    const std::string first = entry.substr(0, word);
    if (!first.empty() && first.back() == ':' && word != std::string::npos) entry = Trim(entry.substr(word));
    const std::string program = entry.substr(0, entry.find_first_of(" \t"));
    return program == "velquine" || EndsWith(program, "/velquine");
}

bool ListsVelquine(const std::string& value) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = value.find("\\n", start);
        if (RunsVelquine(value.substr(start, end == std::string::npos ? std::string::npos : end - start))) return true;
        if (end == std::string::npos) return false;
        start = end + 2;
    }
}

// Adds the entry after the last line of the list that holds one. A list that ends in a
// continuation (as xscreensaver-settings writes it) gets one more such line; a list whose last
// line ends it gets that line continued, and the entry becomes the last.
void AppendEntry(Lines& split, const Setting& setting, const std::string& command) {
    std::size_t last = setting.last;
    while (last > setting.first && Trim(split.lines[last]).empty()) --last;
    std::string& line = split.lines[last];
    const std::string text = TrimRight(line);
    const bool continued = EndsWith(text, "\\");
    if (!continued) {
        const std::string value = Trim(last == setting.first ? text.substr(text.find(':') + 1) : text);
        if (EndsWith(text, "\\n")) line = text + "\\";
        else if (value.empty()) line = text + "\t\\";
        else line = text + " \\n\\";
    }
    split.lines.insert(split.lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, EntryLine(command, continued));
}

// The system's list as a setting of the user's file: the same lines, with the entry at its end.
std::optional<std::string> DefaultList(const std::string& systemDefaults, const std::string& command) {
    Lines split = SplitLines(systemDefaults);
    std::string reason;
    const std::optional<std::vector<Setting>> settings = ReadSettings(split, reason);
    if (!settings) return std::nullopt;
    for (const Setting& setting : *settings) {
        if (setting.name != "*programs") continue;
        Lines list;
        list.lines.assign(split.lines.begin() + static_cast<std::ptrdiff_t>(setting.first),
                          split.lines.begin() + static_cast<std::ptrdiff_t>(setting.last) + 1);
        list.lines.front().erase(0, 1);  // `*programs:` names it for every program; here it is the user's
        Setting own{"programs", 0, list.lines.size() - 1};
        AppendEntry(list, own, command);
        return JoinLines(list);
    }
    return std::nullopt;
}

ListEdit Refuse(const std::string& reason) {
    ListEdit edit;
    edit.reason = reason;
    return edit;
}

}  // namespace

ListEdit AddToProgramList(const std::optional<std::string>& userFile, const std::optional<std::string>& systemDefaults,
                          const std::string& command) {
    ListEdit edit;
    std::optional<Setting> list;
    Lines split;
    if (userFile) {
        split = SplitLines(*userFile);
        std::string reason;
        const std::optional<std::vector<Setting>> settings = ReadSettings(split, reason);
        if (!settings) return Refuse(reason);
        for (const Setting& setting : *settings) {
            if (setting.name != "programs") continue;
            if (list) return Refuse("it has more than one programs: setting");
            list = setting;
        }
    }
    if (list) {
        if (ListsVelquine(Value(split, *list))) {
            edit.outcome = ListEdit::Outcome::AlreadyListed;
            return edit;
        }
        AppendEntry(split, *list, command);
        edit.outcome = ListEdit::Outcome::Added;
        edit.text = JoinLines(split);
        return edit;
    }

    // No list of the user's: xscreensaver's own is the one in use, and the user's becomes that.
    const std::optional<std::string> defaults = systemDefaults ? DefaultList(*systemDefaults, command) : std::nullopt;
    if (!defaults) return Refuse("xscreensaver's default list of programs cannot be read; is xscreensaver installed?");
    if (userFile) {
        edit.outcome = ListEdit::Outcome::Added;
        edit.text = *userFile;
        if (!edit.text.empty() && edit.text.back() != '\n') edit.text += '\n';
        edit.text += "\n" + *defaults;
    } else {
        edit.outcome = ListEdit::Outcome::Created;
        edit.text =
            "# XScreenSaver Preferences File\n"
            "# Written by velquine --add-to-xscreensaver: xscreensaver's list of programs, with\n"
            "# velquine at its end. The settings not given here keep xscreensaver's defaults.\n\n" +
            *defaults;
    }
    return edit;
}

std::string HackCommand(const std::string& self, const char* path) {
    std::error_code error;
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const fs::path candidate = fs::path(folder) / "velquine";
        if (!fs::exists(candidate, error)) continue;
        // The first one on the path is the one xscreensaver would run.
        if (fs::equivalent(candidate, self, error)) return "velquine --root";
        break;
    }
    return self + " --root";
}

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// A new file beside the old one, renamed over it: a reader sees the old or the new, never half.
// On failure, `reason` says what could not be done and why, in the words of the system.
bool Replace(const fs::path& target, const std::string& text, std::optional<fs::perms> mode, std::string& reason) {
    const fs::path fresh = target.string() + ".velquine-new";
    bool made = false;  // only a file made here is taken away again
    const auto fail = [&](const std::string& what, int number) {
        reason = what + ": " + std::error_code(number, std::generic_category()).message();
        std::error_code ignored;
        if (made) fs::remove(fresh, ignored);
        return false;
    };
    {
        errno = 0;
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot make a file in " + target.parent_path().string(), errno ? errno : EIO);
        made = true;
        out << text;
        out.flush();
        if (!out) return fail("cannot write " + fresh.string(), errno ? errno : EIO);
    }
    std::error_code error;
    if (mode) fs::permissions(fresh, *mode, error);
    if (!error) fs::rename(fresh, target, error);
    if (error) return fail("cannot put the new list in its place", error.value());
    return true;
}

}  // namespace

int AddToXScreenSaver(const char* home, const std::string& systemDefaultsPath, const std::string& command,
                      std::ostream& out, std::ostream& err) {
    if (!home || !*home) {
        err << "velquine: HOME is not set: no ~/.xscreensaver to add velquine to\n";
        return 1;
    }
    const fs::path file = fs::path(home) / ".xscreensaver";
    std::error_code missing;
    const fs::file_status status = fs::status(file, missing);
    const bool exists = fs::exists(status);
    std::optional<std::string> text;
    if (exists) {
        text = fs::is_regular_file(status) ? ReadFile(file) : std::nullopt;
        if (!text) {
            err << "velquine: " << file.string() << " left as it is: it cannot be read as a file\n";
            return 1;
        }
    }
    const ListEdit edit = AddToProgramList(text, ReadFile(systemDefaultsPath), command);
    switch (edit.outcome) {
    case ListEdit::Outcome::AlreadyListed:
        out << "velquine: " << file.string() << " already lists velquine\n";
        return 0;
    case ListEdit::Outcome::Refused:
        err << "velquine: " << file.string() << " left as it is: " << edit.reason << "\n";
        return 1;
    case ListEdit::Outcome::Added:
    case ListEdit::Outcome::Created: break;
    }
    // Where the file is a link, its target is the file to replace, and the link stays.
    std::error_code error;
    const fs::path target = exists ? fs::canonical(file, error) : file;
    std::string reason;
    if (error || !Replace(target, edit.text, exists ? std::optional(status.permissions()) : std::nullopt, reason)) {
        if (error) reason = error.message();
        if (exists) err << "velquine: " << file.string() << " left as it is: " << reason << "\n";
        else if (!fs::is_directory(fs::path(home)))
            err << "velquine: cannot write " << file.string() << ": the home folder " << home << " does not exist\n";
        else err << "velquine: cannot write " << file.string() << ": " << reason << "\n";
        return 1;
    }
    if (edit.outcome == ListEdit::Outcome::Created)
        out << "velquine: wrote " << file.string() << ": xscreensaver's list of programs and \"" << command << "\"\n";
    else out << "velquine: added \"" << command << "\" to the list of programs in " << file.string() << "\n";
    return 0;
}
