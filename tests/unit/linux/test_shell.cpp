// SPDX-License-Identifier: MIT
// The Linux shell: which targets reach xdg-open, exactly as what, and which are refused. A fake
// xdg-open first on PATH records each start (working directory, then one argument a line) in
// a file of its own.
#include "winapi/shell32.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The record is written under a dot name, which the search for "start.*" does not match, and then
// renamed within the same directory. A reader thus never finds a half-written record. `$$` is the
// shell's process id and keeps the records of separate starts apart.
constexpr const char* FakeOpener = R"(#!/bin/sh
{ pwd; for a in "$@"; do printf '%s\n' "$a"; done; } > "$VELQUINE_TEST_SHELL_RECORD/.$$"
mv "$VELQUINE_TEST_SHELL_RECORD/.$$" "$VELQUINE_TEST_SHELL_RECORD/start.$$"
)";

// Running this leaves the file program-ran in the record directory, which the refusal test looks
// for at its end.
constexpr const char* ProgramThatMustNotRun = R"(#!/bin/sh
touch "$VELQUINE_TEST_SHELL_RECORD/program-ran"
)";

// ShellExecute returns a number dressed as a handle: above 32 means started, anything else is an
// error code. The cast goes through intptr_t because a pointer cannot be cast straight to a
// narrower integer.
INT Code(HINSTANCE result) { return static_cast<INT>(reinterpret_cast<std::intptr_t>(result)); }

void WriteFile(const QString& path, const char* text, bool executable) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement. Linux refuses to execute a file that is still open for writing.
    std::ofstream(path.toStdString()) << text;
    ::chmod(path.toLocal8Bit().constData(), executable ? 0755 : 0644);
}

class LinuxShell : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        const QDir root(temp.path());
        root.mkpath("bin");
        root.mkpath("record");
        root.mkpath("docs");
        bin = root.filePath("bin");
        record = root.filePath("record");
        docs = root.filePath("docs");
        WriteFile(bin + "/xdg-open", FakeOpener, true);
        WriteFile(docs + "/notes.txt", "notes\n", false);
        // Handed over bare, this name would look like an option to the opener.
        WriteFile(docs + "/-rf", "a document with an awkward name\n", false);
        WriteFile(docs + "/tool.sh", ProgramThatMustNotRun, true);
        WriteFile(docs + "/app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", false);

        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        // The fake must come first to be found instead of a real xdg-open. The old path stays
        // behind it because the scripts need mv and touch.
        UsePath(bin.toStdString() + ":" + oldPath);
        // The scripts learn the record directory from the environment they inherit, so this has to
        // be set before anything is started.
        setenv("VELQUINE_TEST_SHELL_RECORD", record.toLocal8Bit().constData(), 1);
    }
    // The environment belongs to the whole process, so a changed PATH would otherwise carry over
    // into later tests.
    void TearDown() override {
        UsePath(oldPath);
        unsetenv("VELQUINE_TEST_SHELL_RECORD");
    }
    static void UsePath(const std::string& path) { setenv("PATH", path.c_str(), 1); }

    std::vector<QString> Starts() const {
        std::vector<QString> starts;
        for (const QString& name : QDir(record).entryList({"start.*"}, QDir::Files)) starts.push_back(name);
        return starts;
    }

    // The lines of the first start on record, once there is one.
    std::vector<std::string> WaitForStart() const {
        // The opener runs on its own after ShellExecuteA returns, so its record is polled for.
        // After 30 seconds without one the result is empty, and the caller's size check fails
        // instead of the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Starts().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<std::string> lines;
        if (Starts().empty()) return lines;
        std::ifstream in((record + "/" + Starts().front()).toStdString());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    QTemporaryDir temp;
    QString bin, record, docs;
    std::string oldPath;
};

TEST_F(LinuxShell, OpensWebAddressesWithXdgOpenAsOneArgument) {
    // A shell on the way would act on the quotes, the `&` and the `$(id)`. Getting the address
    // back unchanged as one line shows that none was involved, and that the capitals in the scheme
    // were kept.
    for (const char* url : {"http://www.brivantel.example/", "HTTPS://a.example/x?y=1&z='2';$(id)"}) {
        // A record left from the previous round would satisfy WaitForStart at once with the wrong
        // lines.
        for (const QString& name : Starts()) QFile::remove(record + "/" + name);
        EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, url, nullptr, nullptr, SW_SHOWMAXIMIZED)), 32) << url;
        const auto lines = WaitForStart();
        ASSERT_EQ(lines.size(), 2u) << url;
        EXPECT_EQ(lines[1], url);
    }
}

TEST_F(LinuxShell, OpensADocumentByItsAbsolutePathFromTheGivenDirectory) {
    const std::string dir = docs.toStdString();
    for (const char* name : {"notes.txt", "-rf"}) {
        for (const QString& n : Starts()) QFile::remove(record + "/" + n);
        EXPECT_GT(Code(ShellExecuteA(nullptr, "open", name, nullptr, dir.c_str(), 1)), 32) << name;
        const auto lines = WaitForStart();
        // One line for the working directory and one for the single argument. For "-rf" the second
        // is the directory followed by "/-rf", which no longer begins with a dash.
        ASSERT_EQ(lines.size(), 2u) << name;
        EXPECT_EQ(lines[0], dir) << "the opener's working directory";
        EXPECT_EQ(lines[1], dir + "/" + name);
    }
}

TEST_F(LinuxShell, LeavesNoChildBehind) {
    ASSERT_GT(Code(ShellExecuteA(nullptr, nullptr, "http://a.example/", nullptr, nullptr, 3)), 32);
    ASSERT_FALSE(WaitForStart().empty());
    int status = 0;
    // With WNOHANG, waitpid gives a process id only for a child that has exited and was not
    // reaped. It gives 0 while a child still runs and -1 where there is none, so both of those
    // pass.
    EXPECT_LE(waitpid(-1, &status, WNOHANG), 0) << "a child of ours is a zombie";
}

TEST_F(LinuxShell, RefusesWhatIsNotAWebAddressOrADocument) {
    const std::string dir = docs.toStdString();
    const std::string missingDir = dir + "/nowhere";
    const struct {
        const char* name;
        const char* operation;
        const char* file;
        const char* directory;
        INT code;
    } table[] = {
        {"no file", nullptr, nullptr, nullptr, SE_ERR_FNF},
        {"empty file", nullptr, "", nullptr, SE_ERR_FNF},
        {"missing document", nullptr, "missing.txt", dir.c_str(), SE_ERR_FNF},
        {"missing directory", nullptr, "notes.txt", missingDir.c_str(), SE_ERR_PNF},
        {"another scheme", nullptr, "ftp://a.example/", nullptr, SE_ERR_NOASSOC},
        {"file URL", nullptr, "file:///etc/hostname", nullptr, SE_ERR_NOASSOC},
        {"script URL", nullptr, "javascript:alert(1)", nullptr, SE_ERR_NOASSOC},
        {"blank in a URL", nullptr, "http://a.example/ --new-window", nullptr, SE_ERR_NOASSOC},
        {"newline in a URL", nullptr, "http://a.example/\nx", nullptr, SE_ERR_NOASSOC},
        {"a program", nullptr, "tool.sh", dir.c_str(), SE_ERR_NOASSOC},
        {"a launcher", nullptr, "app.desktop", dir.c_str(), SE_ERR_NOASSOC},
        {"a directory", nullptr, ".", dir.c_str(), SE_ERR_NOASSOC},
        {"another verb", "print", "notes.txt", dir.c_str(), SE_ERR_NOASSOC},
        {"another verb for a URL", "runas", "http://a.example/", nullptr, SE_ERR_NOASSOC},
    };
    // The return code alone does not show that nothing was started, so the whole table runs first
    // and the records are counted afterwards.
    for (const auto& row : table)
        EXPECT_EQ(Code(ShellExecuteA(nullptr, row.operation, row.file, nullptr, row.directory, 3)), row.code)
            << row.name;

    // Whatever had started before this one would have recorded itself first.
    ASSERT_GT(Code(ShellExecuteA(nullptr, nullptr, "http://sentinel.example/", nullptr, nullptr, 3)), 32);
    const auto lines = WaitForStart();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "http://sentinel.example/");
    // A start from any refused row would have added a record of its own beside the sentinel's.
    EXPECT_EQ(Starts().size(), 1u);
    EXPECT_FALSE(QFile::exists(record + "/program-ran"));
}

TEST_F(LinuxShell, AMissingOpenerIsAnError) {
    const QTemporaryDir empty;
    // PATH now holds nothing but an empty directory, so neither the fake nor an installed xdg-open
    // can be found. TearDown puts the old path back.
    UsePath(empty.path().toStdString());
    EXPECT_LE(Code(ShellExecuteA(nullptr, nullptr, "http://a.example/", nullptr, nullptr, 3)), 32);
}

}  // namespace
