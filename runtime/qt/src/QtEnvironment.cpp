// SPDX-License-Identifier: MIT
#include "QtEnvironment.h"

#include "base/UserEnvironment.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSet>
#include <QString>
#include <QStringList>

#include <langinfo.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Tests the locale in effect at the moment of the call, so the answer can change after each
// setlocale. Only these two spellings count, case included.
bool Utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The locale's name without its character set and modifier ("de_DE.ISO-8859-1@euro": "de_DE").
std::string Language(const char* locale) {
    std::string name = locale ? locale : "C";
    // With neither mark present the search gives npos and the whole name stays; a name that starts
    // with one leaves nothing, which becomes "C".
    name = name.substr(0, name.find_first_of(".@"));
    return name.empty() ? "C" : name;
}

}  // namespace

// A variable that is set but empty counts as unset and is overwritten.
void SetForQtUnlessSet(const char* name, const char* value) {
    const char* set = std::getenv(name);
    if (!set || !*set) SetForProgram(name, value);
}

void UseUtf8Characters() {
    std::setlocale(LC_ALL, "");
    if (Utf8()) return;
    std::string chosen;
    // Both candidates are built before the first setlocale below changes the locale: from
    // "de_DE.ISO-8859-1@euro" come "de_DE.UTF-8", then "C.UTF-8". One is taken only if the system
    // has it and it really yields UTF-8.
    for (const std::string& candidate :
         {Language(std::setlocale(LC_CTYPE, nullptr)) + ".UTF-8", std::string("C.UTF-8")})
        if (std::setlocale(LC_CTYPE, candidate.c_str()) && Utf8()) {
            chosen = candidate;
            break;
        }
    if (chosen.empty()) return;  // no UTF-8 locale at all: Qt says so itself
    // Qt reads the locale from the environment again: LC_ALL, where set, names every part.
    const char* all = std::getenv("LC_ALL");
    // A set LC_ALL overrides LC_CTYPE, so changing LC_CTYPE alone would do nothing then. Otherwise
    // only the characters' part changes, and the user's other categories stay.
    SetForProgram(all && *all ? "LC_ALL" : "LC_CTYPE", chosen.c_str());
}

namespace {

// A folder of the user's alone, as a runtime folder must be.
bool UsersAlone(const std::string& path) {
    struct stat st{};
    // lstat does not follow a symbolic link, so a link at this path is refused even when it leads
    // to a good folder.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0777) == 0700;
}

}  // namespace

void UseRuntimeFolder() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) return;
    const std::string session = "/run/user/" + std::to_string(getuid());
    if (UsersAlone(session)) {
        SetForProgram("XDG_RUNTIME_DIR", session.c_str());
        return;
    }
    const passwd* user = getpwuid(getuid());
    if (!user) return;
    const std::string own = std::string("/tmp/runtime-") + user->pw_name;
    // A folder left from an earlier run is accepted (EEXIST), but only after the same check of
    // owner and mode, since others can create names in /tmp too.
    if ((mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && UsersAlone(own))
        SetForProgram("XDG_RUNTIME_DIR", own.c_str());
}

namespace {

// The names of Qt's platform plugins, as their metadata gives them ("xcb", "wayland", ...),
// from Qt's plugin folder and $QT_QPA_PLATFORM_PLUGIN_PATH.
QStringList PlatformNames() {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms"};
    if (const char* extra = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); extra && *extra)
        folders += QString::fromLocal8Bit(extra).split(u':', Qt::SkipEmptyParts);
    QStringList names;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({"*.so"}, QDir::Files)) {
            // Reading the metadata does not load the plugin; a library without any gives an empty
            // key list and adds no name.
            const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData().value("MetaData").toObject();
            for (const auto& key : meta.value("Keys").toArray())
                if (!names.contains(key.toString(), Qt::CaseInsensitive)) names << key.toString();
        }
    }
    return names;
}

}  // namespace

bool QtHasChosenPlatform(std::string& failure) {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (!chosen || !*chosen) return true;
    const QStringList names = PlatformNames();
    // One match is enough. Options after a colon are cut off before comparing:
    // "wayland;xcb:name=value" asks for "wayland", then "xcb".
    for (const QString& wanted : QString::fromLocal8Bit(chosen).split(u';', Qt::SkipEmptyParts))
        if (names.contains(wanted.section(u':', 0, 0), Qt::CaseInsensitive)) return true;
    failure = "QT_QPA_PLATFORM names no platform that Qt has here (" + std::string(chosen) + "): it has " +
              names.join(", ").toStdString();
    return false;
}
