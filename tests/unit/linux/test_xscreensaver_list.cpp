// SPDX-License-Identifier: MIT
// velquine --add-to-xscreensaver: the entry in ~/.xscreensaver's list of programs.
#include "startup/XScreenSaverList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Outcome = ListEdit::Outcome;

// The helper that reads a list back trims blanks round each entry, so this bare text is what the
// comparisons look for, whatever tabs the edit lays round it.
const std::string kCommand = "velquine --root";
// Our entry as xscreensaver-settings lays a list out: continued, and as the list's last line.
const std::string kContinued = "\t\t\t\tvelquine --root\t\t\t\t    \\n\\";
// With no backslash after the separator, the joined line and so the list ends here. Neither
// constant carries its own newline; the expected texts add it.
const std::string kLast = "\t\t\t\tvelquine --root\t\t\t\t    \\n";

// A file as xscreensaver-settings 6.06 writes it: every entry continued, a blank line after.
const std::string kWrittenBySettings =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for someone.\n"
    "\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:  10\n";

// xscreensaver's app-defaults, in small: the list under `*programs:`, its last line not continued.
const std::string kSystemDefaults =
    "! XScreenSaver\n"
    "#error Do not run app-defaults files through xrdb!\n"
    "*timeout:\t\t0:10:00\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "\n"
    "*hacks.maze.name: Maze\n";

// The list as xscreensaver reads it, independently of the code under test: lines joined where
// they end in a backslash, the value of the `name:` setting split at each `\n`.
std::vector<std::string> Programs(const std::string& text, const std::string& name = "programs") {
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        else joined += text[i];
    }
    std::istringstream lines(joined);
    std::string line;
    while (std::getline(lines, line)) {
        // The name must stand at the very start of the joined line, so "programs" does not match
        // the "*programs:" of the app-defaults; that list is asked for by its starred name.
        if (line.rfind(name + ":", 0) != 0) continue;
        std::vector<std::string> entries;
        std::string value = line.substr(name.size() + 1);
        // The loop has no condition because the piece after the last separator, or a value with no
        // separator at all, still has to be taken before the break.
        for (std::size_t start = 0;;) {
            const std::size_t end = value.find("\\n", start);
            std::string entry = value.substr(start, end == std::string::npos ? end : end - start);
            // A piece of nothing but blanks finds no first character, and erasing up to npos
            // empties it; the next line then erases from npos + 1, which is 0, and that is valid
            // on an empty string. Such pieces, like the tail after a closing separator, are
            // dropped below.
            entry.erase(0, entry.find_first_not_of(" \t"));
            entry.erase(entry.find_last_not_of(" \t") + 1);
            if (!entry.empty()) entries.push_back(entry);
            if (end == std::string::npos) break;
            start = end + 2;
        }
        return entries;
    }
    return {};
}

// The list is taken by value, so the caller's stays as it was. The entry goes last because the
// tests compare order as well as content.
std::vector<std::string> Plus(std::vector<std::string> entries, const std::string& entry) {
    entries.push_back(entry);
    return entries;
}

struct EditCase {
    const char* what;
    std::string before;
    std::string after;  // the whole file the edit gives
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name as the parameter,
// in place of the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class AddToProgramListTest : public testing::TestWithParam<EditCase> {};

TEST_P(AddToProgramListTest, AddsOneLineAtTheListsEndAndKeepsEveryOther) {
    const EditCase& c = GetParam();
    const ListEdit edit = AddToProgramList(c.before, kSystemDefaults, kCommand);
    ASSERT_EQ(edit.outcome, Outcome::Added) << edit.reason;
    EXPECT_EQ(edit.text, c.after);
    // The list in use before: the user's, or where the user has none, xscreensaver's.
    const bool ownList = c.before.find("programs:") != std::string::npos;
    // An empty list of the user's still counts as a list: the expected result is then the new
    // entry alone. With "lock: False" alone, the base is the three programs of the system
    // defaults, and four are expected.
    const std::vector<std::string> before = ownList ? Programs(c.before) : Programs(kSystemDefaults, "*programs");
    EXPECT_EQ(Programs(edit.text), Plus(before, kCommand));
    // And only once.
    EXPECT_EQ(AddToProgramList(edit.text, kSystemDefaults, kCommand).outcome, Outcome::AlreadyListed);
}

// The new line ends as the old last line did. Where that was continued into a blank line, the
// entry is continued as well (kContinued); where it was not, the old line gains a backslash and
// the entry closes the list (kLast). A last entry without a separator gets one first: "maze
// --root" becomes "maze --root \n\".
const EditCase kEdits[] = {
    {"xscreensaver-settings' own file", kWrittenBySettings,
     "# XScreenSaver Preferences File\n"
     "# Written by xscreensaver-settings 6.06 for someone.\n"
     "\n"
     "timeout:\t0:10:00\n"
     "mode:\t\trandom\n"
     "\n"
     "programs:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
     "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n" +
         kContinued +
         "\n"
         "\n"
         "\n"
         "pointerHysteresis:  10\n"},
    {"a last line that ends the list, a setting after it",
     "programs:\t\\\n\t\t\t\tmaze --root\t\t\t\t    \\n\nlock: False\n",
     "programs:\t\\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n" + kLast + "\nlock: False\n"},
    {"a list on one line, no newline at the end of the file", "lock: False\nprograms: maze --root",
     "lock: False\nprograms: maze --root \\n\\\n" + kLast},
    {"an empty list", "programs:\nlock: False\n", "programs:\t\\\n" + kLast + "\nlock: False\n"},
    {"an empty list that goes on into a blank line", "programs: \\\n\n", "programs: \\\n" + kContinued + "\n\n"},
    {"a program named like velquine is not velquine", "programs: velquine-two --root \\n\\\n  xvelquine \\n\n",
     "programs: velquine-two --root \\n\\\n  xvelquine \\n\\\n" + kLast + "\n"},
    {"no list of the user's: xscreensaver's own, then the entry", "lock: False",
     "lock: False\n\nprograms:\t\t\t\t\t\t\t\t      \\\n"
     "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
     "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
     "\t\t\t\tattraction --root\t\t\t    \\n\\\n" +
         kLast + "\n"},
};
INSTANTIATE_TEST_SUITE_P(Edits, AddToProgramListTest, testing::ValuesIn(kEdits));

// A plain TEST can share the name of the parameterised suite, since that one is registered with
// its prefix, as Edits/AddToProgramListTest. No file at all gives Created, while a file without a
// list gives Added, as the last row of kEdits shows.
TEST(AddToProgramListTest, WithoutAFileWritesXScreenSaversListWithTheEntryAtItsEnd) {
    const ListEdit edit = AddToProgramList(std::nullopt, kSystemDefaults, kCommand);
    ASSERT_EQ(edit.outcome, Outcome::Created) << edit.reason;
    EXPECT_EQ(edit.text.rfind("# XScreenSaver Preferences File\n", 0), 0u) << edit.text;
    EXPECT_EQ(Programs(edit.text), Plus(Programs(kSystemDefaults, "*programs"), kCommand));
    // The three programs of kSystemDefaults and the new one. The literal count keeps the
    // comparison above from passing when the helper reads no programs from the defaults.
    EXPECT_EQ(Programs(edit.text).size(), 4u);
    EXPECT_EQ(edit.text.find("timeout"), std::string::npos) << "only the list is the user's";
}

// The match goes by the program's name, not by the whole command: a leading "-", a "GL:" prefix, a
// folder before the name and missing arguments all still count. The velquine-two row of kEdits
// holds the other side of the rule.
TEST(AddToProgramListTest, AnEntryThatRunsVelquineEnabledOrNotIsEnough) {
    for (const char* entry : {"velquine --root", "-\tvelquine --root", "- GL: velquine --root",
                              "/usr/local/bin/velquine --root", "  velquine"}) {
        const std::string file = std::string("programs:\t\\\n\tmaze --root \\n\\\n\t") + entry + " \\n\n";
        EXPECT_EQ(AddToProgramList(file, kSystemDefaults, kCommand).outcome, Outcome::AlreadyListed) << entry;
    }
}

TEST(AddToProgramListTest, RefusesWhatItCannotReadWithAReason) {
    // The explicit length 16 in the third case is the 15 characters up to the first newline and
    // the NUL after them; built without a length, the string would stop before the NUL and be a
    // valid list.
    const struct {
        std::optional<std::string> user;
        std::optional<std::string> system;
        const char* reason;
    } cases[] = {
        {"timeout: 0:10:00\nthis is no setting\nprograms: maze\n", kSystemDefaults, "line 2"},
        {"programs: maze \\n\nprograms: qix \\n\n", kSystemDefaults, "more than one"},
        {std::string("programs: maze\n\0\n", 16), kSystemDefaults, "not a text file"},
        {std::nullopt, std::nullopt, "cannot be read"},
        {"lock: False\n", std::nullopt, "cannot be read"},
        {std::nullopt, "*timeout: 0:10:00\n", "cannot be read"},
    };
    for (const auto& c : cases) {
        const ListEdit edit = AddToProgramList(c.user, c.system, kCommand);
        EXPECT_EQ(edit.outcome, Outcome::Refused) << c.reason;
        EXPECT_NE(edit.reason.find(c.reason), std::string::npos) << edit.reason;
        // The reason is put into a one-line message on the error stream, so it may not break the
        // line itself.
        EXPECT_EQ(edit.reason.find('\n'), std::string::npos);
        EXPECT_TRUE(edit.text.empty());
    }
}

// The file on disk, in a home of the test's own.
class AddToXScreenSaverTest : public testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "velquine-xss-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the home is taken from the
        // string afterwards. If it fails, home_ stays empty and TearDown has no folder to remove.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        home_ = name;
        defaults_ = home_ / "XScreenSaver";
        Write(defaults_, kSystemDefaults);
    }
    void TearDown() override { fs::remove_all(home_); }

    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next line of a test reads it.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Both streams are emptied first, so a test sees the output of the latest run alone. Tests
    // that call AddToXScreenSaver directly skip this, and clear the streams themselves where they
    // check the text.
    int Add() {
        out_.str("");
        err_.str("");
        return AddToXScreenSaver(home_.c_str(), defaults_.string(), kCommand, out_, err_);
    }

    fs::path home_, defaults_;
    std::ostringstream out_, err_;
};

TEST_F(AddToXScreenSaverTest, EditsInPlaceKeepingTheModeAndTheLinkThenFindsItDone) {
    const fs::path real = home_ / "dotfiles-xscreensaver";
    Write(real, kWrittenBySettings);
    // Owner-only access differs from what a new file gets under a usual umask, so an edit that put
    // a fresh file in place without copying the mode would show below.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, home_ / ".xscreensaver");

    ASSERT_EQ(Add(), 0) << err_.str();
    EXPECT_EQ(out_.str(), "velquine: added \"velquine --root\" to the list of programs in " +
                              (home_ / ".xscreensaver").string() + "\n");
    // Renaming a new file over the link would leave a regular file here and the linked one
    // unedited.
    EXPECT_TRUE(fs::is_symlink(home_ / ".xscreensaver"));
    EXPECT_EQ(Programs(Read(real)), Plus(Programs(kWrittenBySettings), kCommand));
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    const std::string once = Read(real);
    ASSERT_EQ(Add(), 0);
    EXPECT_EQ(out_.str(), "velquine: " + (home_ / ".xscreensaver").string() + " already lists velquine\n");
    EXPECT_EQ(Read(real), once);
    // The three are the defaults, the real file and the link; a leftover working file would make
    // four.
    EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 3) << "a file left behind";
}

TEST_F(AddToXScreenSaverTest, CreatesTheFileWhereThereIsNone) {
    ASSERT_EQ(Add(), 0) << err_.str();
    EXPECT_EQ(Programs(Read(home_ / ".xscreensaver")), Plus(Programs(kSystemDefaults, "*programs"), kCommand));
    EXPECT_NE(out_.str().find("wrote"), std::string::npos) << out_.str();
}

TEST_F(AddToXScreenSaverTest, LeavesAFileItCannotReadAsItIsAndSaysWhy) {
    const std::string mine = "timeout: 0:10:00\nsomething of my own\nprograms: maze --root\n";
    Write(home_ / ".xscreensaver", mine);
    EXPECT_EQ(Add(), 1);
    EXPECT_EQ(Read(home_ / ".xscreensaver"), mine);
    EXPECT_EQ(err_.str(), "velquine: " + (home_ / ".xscreensaver").string() +
                              " left as it is: line 2 is neither a setting nor a comment\n");
    EXPECT_EQ(out_.str(), "");

    // The name has to be free before a folder can take it. A folder there cannot be read as a
    // list, and must survive the attempt.
    fs::remove(home_ / ".xscreensaver");
    fs::create_directory(home_ / ".xscreensaver");
    EXPECT_EQ(Add(), 1);
    EXPECT_TRUE(fs::is_directory(home_ / ".xscreensaver"));

    EXPECT_EQ(AddToXScreenSaver(nullptr, defaults_.string(), kCommand, out_, err_), 1);
    EXPECT_EQ(AddToXScreenSaver("", defaults_.string(), kCommand, out_, err_), 1);
}

// Each failure to write names the file that was to be written and why, as the system says it.
TEST_F(AddToXScreenSaverTest, SaysWhatItCouldNotWriteAndWhy) {
    const fs::path gone = home_ / "gone";
    out_.str("");
    err_.str("");
    EXPECT_EQ(AddToXScreenSaver(gone.c_str(), defaults_.string(), kCommand, out_, err_), 1);
    EXPECT_EQ(err_.str(), "velquine: cannot write " + (gone / ".xscreensaver").string() + ": the home folder " +
                              gone.string() + " does not exist\n");

    // The new list's name is taken by a folder: the new file cannot be made, whoever runs it.
    fs::create_directory(home_ / ".xscreensaver.velquine-new");
    const std::string because = ": cannot make a file in " + home_.string() + ": Is a directory\n";
    // The same obstacle is met twice: with no list yet the message opens with "cannot write" and
    // no file may appear, while with a list in place it says "left as it is" and the content must
    // match.
    EXPECT_EQ(Add(), 1);
    EXPECT_EQ(err_.str(), "velquine: cannot write " + (home_ / ".xscreensaver").string() + because);
    EXPECT_FALSE(fs::exists(home_ / ".xscreensaver"));

    Write(home_ / ".xscreensaver", kWrittenBySettings);
    EXPECT_EQ(Add(), 1);
    EXPECT_EQ(err_.str(), "velquine: " + (home_ / ".xscreensaver").string() + " left as it is" + because);
    EXPECT_EQ(Read(home_ / ".xscreensaver"), kWrittenBySettings);
    EXPECT_EQ(out_.str(), "");
}

TEST_F(AddToXScreenSaverTest, TheCommandNamesThePathOnlyWhereThePathFindsAnotherProgram) {
    const fs::path bin = home_ / "bin", other = home_ / "other";
    fs::create_directories(bin);
    fs::create_directories(other);
    Write(bin / "velquine", "program");
    Write(other / "velquine", "another");
    const std::string self = (bin / "velquine").string();
    // The search takes the first folder that holds the name, passing over the empty and the
    // nonexistent element, and finds this very program, so the bare name will do. With the folders
    // swapped it meets the other file first, and the full path is needed, as it is when nothing is
    // found or there is no search path. The files are written without execute permission, so the
    // lookup has to count them by their presence.
    EXPECT_EQ(HackCommand(self, (":/nonexistent:" + bin.string() + ":" + other.string()).c_str()), "velquine --root");
    EXPECT_EQ(HackCommand(self, (other.string() + ":" + bin.string()).c_str()), self + " --root");
    EXPECT_EQ(HackCommand(self, "/nonexistent"), self + " --root");
    EXPECT_EQ(HackCommand(self, nullptr), self + " --root");
}

}  // namespace
