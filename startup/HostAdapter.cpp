// SPDX-License-Identifier: MIT
#include "startup/HostAdapter.h"

#include <cctype>
#include <optional>
#include <string>

namespace {

// Turns a Linux start's arguments and the host's window variable into one HostRequest, without
// printing or starting anything itself. TranslateArguments first scans the arguments into flags,
// then picks one outcome by precedence. A window id from either source goes through RunInWindow,
// which parses it and yields a run with "/S" or a failure. The small builders Fail, Print and Run
// set just the fields their action needs and leave the others at their defaults.
constexpr std::uint64_t kLargestWindowId = 0xFFFFFFFFu;  // X resource ids are 32-bit

// Decimal, or hexadecimal after 0x; nothing else, not even blanks.
std::optional<std::uint64_t> ParseWindowId(const std::string& text) {
    // A bare "0x" has no digits after it, so it is taken as decimal and refused at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Ten digits in either base fit easily in 64 bits, so the loop cannot overflow and the range
    // test after it can be trusted to see the true value. Leading zeros count towards the ten.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned char c : digits) {
        int digit;
        if (std::isdigit(c)) digit = c - '0';
        else if (hex && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
        else return std::nullopt;
        // For "0x1a" the value goes 0, 1, then 1 * 16 + 10 = 26.
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    }
    if (value > kLargestWindowId) return std::nullopt;
    return value;
}

// A value from outside goes into one line of stderr: no control characters in it, and no
// more of it than a person reads to see what is wrong (a window id has at most 12 characters).
constexpr std::size_t kLongestEcho = 40;

std::string Printable(const std::string& text) {
    std::string shown;
    // The unsigned char matters: std::isprint is undefined for negative values, which a plain char
    // may hold for bytes above 127.
    for (unsigned char c : text.substr(0, kLongestEcho)) shown += std::isprint(c) ? static_cast<char>(c) : '?';
    if (text.size() > kLongestEcho) shown += "...";
    return shown;
}

std::string Hex(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The body runs once even for 0, which gives "0x0" rather than a bare prefix.
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

HostRequest Fail(const std::string& line, int status) {
    HostRequest r;
    r.action = HostRequest::Action::Fail;
    r.text = "velquine: " + line + "\n";
    r.status = status;
    return r;
}

HostRequest Print(const std::string& text) {
    HostRequest r;
    r.action = HostRequest::Action::Print;
    r.text = text;
    return r;
}

// The action is left at its default, which is Run.
HostRequest Run(const std::string& commandLine, std::uint64_t window) {
    HostRequest r;
    r.commandLine = commandLine;
    r.hostWindow = window;
    return r;
}

// A host's window: a number that names a window. 0 names none, whatever the host meant.
HostRequest RunInWindow(const std::string& text, const std::string& source) {
    const std::optional<std::uint64_t> id = ParseWindowId(text);
    // Malformed text ends with status 2, as a usage error; a well-formed 0 ends with status 1.
    if (!id) return Fail(source + ": not a window id: " + Printable(text), 2);
    if (*id == 0) return Fail("no such window: " + Hex(0), 1);
    return Run("/S", *id);
}

// --idle's seconds: a whole number from 1 to kLongestIdleSeconds, in decimal digits only.
HostRequest IdleRequest(const std::optional<std::string>& text) {
    HostRequest r;
    r.action = HostRequest::Action::WatchIdle;
    r.idleSeconds = kDefaultIdleSeconds;
    if (!text) return r;
    // Digits past the fifth make it too long whatever they are: they are not added up.
    int value = 0;
    bool number = !text->empty() && text->size() <= 5;
    for (unsigned char c : *text) {
        if (!number || !std::isdigit(c)) {
            number = false;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (!number || value < 1 || value > kLongestIdleSeconds)
        return Fail("--idle: not a number of seconds from 1 to " + std::to_string(kLongestIdleSeconds) + ": " +
                        Printable(*text),
                    2);
    r.idleSeconds = value;
    return r;
}

// Whether an argument after --idle is its value: anything but a switch or an option; a
// negative number is a value, and a wrong one.
bool IdleValue(const std::string& text) {
    if (text.empty()) return true;
    if (text[0] == '/') return false;
    return text[0] != '-' || (text.size() > 1 && std::isdigit(static_cast<unsigned char>(text[1])));
}

// Puts one blank between arguments and adds no quotes; no arguments give an empty command line.
std::string Join(const std::vector<std::string>& args) {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ' ';
        text += args[i];
    }
    return text;
}

}  // namespace

HostRequest TranslateArguments(const std::vector<std::string>& args, const char* xscreensaverWindow) {
    std::optional<std::string> windowId;
    bool root = false;
    bool addToList = false;
    bool missingValue = false;
    bool idle = false;
    std::optional<std::string> idleSeconds;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return Print(UsageText());
        if (a == "--version") return Print(VersionText() + "\n");
        if (a == "--root" || a == "-root") {
            root = true;
        } else if (a == "--add-to-xscreensaver") {
            addToList = true;
        } else if (a == "--idle") {
            idle = true;
            if (i + 1 < args.size() && IdleValue(args[i + 1])) idleSeconds = args[++i];
        } else if (a == "--window-id" || a == "-window-id") {
            if (i + 1 < args.size()) windowId = args[++i];
            else missingValue = true;
        }
    }
    if (addToList) {
        HostRequest r;
        r.action = HostRequest::Action::AddToXScreenSaver;
        return r;
    }
    if (idle) return IdleRequest(idleSeconds);
    if (missingValue) return Fail("--window-id needs a window id", 2);
    if (windowId) return RunInWindow(*windowId, "--window-id");
    const bool hostSet = xscreensaverWindow != nullptr && *xscreensaverWindow != '\0';
    if (hostSet) return RunInWindow(xscreensaverWindow, "$XSCREENSAVER_WINDOW");
    if (root) return Run("/S", 0);
    return Run(Join(args), 0);
}

std::string UsageText() {
    return "Usage: velquine [/S | /C]\n"
           "       velquine --root | --window-id ID\n"
           "       velquine --idle [SECONDS]\n"
           "       velquine --add-to-xscreensaver\n"
           "The velquine screen saver.\n"
           "  /S, /s               run the saver on the whole screen\n"
           "  /C, /c               open the settings box\n"
           "  --root, -root        run the saver in the window that $XSCREENSAVER_WINDOW\n"
           "                       names (as xscreensaver starts it); without it, as /S\n"
           "  --window-id ID, -window-id ID\n"
           "                       run the saver in the window ID (decimal or 0x hex)\n"
           "  --idle [SECONDS]     stay in the session and start the saver (/S) each time\n"
           "                       the user has been idle for SECONDS (default 300)\n"
           "  --add-to-xscreensaver\n"
           "                       add velquine to the list of programs in ~/.xscreensaver\n"
           "  -h, --help           show this help and exit\n"
           "  --version            show the version and exit\n";
}

std::string VersionText() { return std::string("velquine ") + VELQUINE_VERSION; }
