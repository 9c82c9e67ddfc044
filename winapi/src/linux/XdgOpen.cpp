// SPDX-License-Identifier: MIT
// The Linux opener: xdg-open, started directly from an argument vector (no shell in between)
// and detached by Qt's double fork, so it outlives us and never lingers as our zombie. It gets
// the user's environment, not what the program set for Qt.
#include "ShellPolicy.h"
#include "base/UserEnvironment.h"
#include "winapi/shell32.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace {

// Any value above 32 means the opener started.
constexpr INT Started = 42;

// Documents only: a program, a launcher or anything that is not a plain file is never opened,
// since the opener would run or browse it.
bool IsDocument(const QFileInfo& info) {
    return info.isFile() && !info.isExecutable() && info.suffix().compare("desktop", Qt::CaseInsensitive) != 0;
}

}  // namespace

// The owner window and the show command mean nothing to the opener.
INT PlatformOpen(HWND, LPCSTR operation, LPCSTR file, LPCSTR directory, INT) {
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

    QProcessEnvironment environment;
    for (const std::string& entry : UserEnvironment()) {
        const QString text = QString::fromLocal8Bit(entry);
        environment.insert(text.section(u'=', 0, 0), text.section(u'=', 1));
    }
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({target});
    opener.setWorkingDirectory(workingDirectory);
    opener.setProcessEnvironment(environment);
    if (!opener.startDetached()) return SE_ERR_NOASSOC;
    return Started;
}
