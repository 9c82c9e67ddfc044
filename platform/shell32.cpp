#include "platform/shell32.h"

#include "platform/ShellService.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cctype>
#include <cstdint>
#include <string_view>

// The Linux shell: xdg-open, started directly from an argument vector (no shell in between)
// and detached by Qt's double fork, so it outlives us and never lingers as our zombie.

namespace {

ShellService* installedService = nullptr;

// Any value above 32 means the opener started.
constexpr INT Started = 42;

HINSTANCE Result(INT code) {
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code));
}

// Whether text begins with prefix (given in lower case), whatever the case of text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The default verb, or "open" by name; other verbs (print, edit, runas) have no equivalent.
bool IsOpenVerb(LPCSTR operation) {
    if (!operation || !*operation) return true;
    const std::string_view verb(operation);
    return verb.size() == 4 && StartsWithNoCase(verb, "open");
}

// A web address goes to the opener whole; blanks and control characters have no place in one,
// and the opener's $BROWSER fallback would split the address at a blank.
bool IsWebUrl(std::string_view file) {
    if (!StartsWithNoCase(file, "http://") && !StartsWithNoCase(file, "https://")) return false;
    for (unsigned char c : file)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

// "scheme:..." where the scheme is a letter followed by letters, digits, + - or .
bool HasUrlScheme(std::string_view file) {
    const std::size_t colon = file.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(file[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(file[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Documents only: a program, a launcher or anything that is not a plain file is never opened,
// since the opener would run or browse it.
bool IsDocument(const QFileInfo& info) {
    return info.isFile() && !info.isExecutable() && info.suffix().compare("desktop", Qt::CaseInsensitive) != 0;
}

INT Open(LPCSTR operation, LPCSTR file, LPCSTR directory) {
    if (!file || !*file) return SE_ERR_FNF;
    if (!IsOpenVerb(operation)) return SE_ERR_NOASSOC;

    QString workingDirectory;
    if (directory && *directory) {
        workingDirectory = QString::fromLocal8Bit(directory);
        if (!QFileInfo(workingDirectory).isDir()) return SE_ERR_PNF;
    }

    QString target;
    if (IsWebUrl(file)) {
        target = QString::fromLocal8Bit(file);
    } else {
        // An absolute path also keeps a name that begins with '-' from reading as an option.
        const QDir base(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
        const QFileInfo info(base, QString::fromLocal8Bit(file));
        if (!info.exists()) return HasUrlScheme(file) ? SE_ERR_NOASSOC : SE_ERR_FNF;
        if (!IsDocument(info)) return SE_ERR_NOASSOC;
        target = info.absoluteFilePath();
    }

    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {target}, workingDirectory)) return SE_ERR_NOASSOC;
    return Started;
}

}  // namespace

void InstallShellService(ShellService* service) { installedService = service; }

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd) {
    if (installedService) return installedService->Execute(hwnd, lpOperation, lpFile, lpParameters, lpDirectory, nShowCmd);
    // Parameters only mean something to a program, and programs are never run here.
    (void)lpParameters;
    return Result(Open(lpOperation, lpFile, lpDirectory));
}
