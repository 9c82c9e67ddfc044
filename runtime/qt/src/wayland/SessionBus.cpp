// SPDX-License-Identifier: MIT
#include "SessionBus.h"

#include "base/UserEnvironment.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Waits for `events` on `fd` until the deadline.
bool Ready(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, MsLeft(deadline));
        if (n > 0) return (p.revents & events) != 0;
        if (n == 0 || errno != EINTR) return false;
    }
}

// The socket a unix transport's keys name ("path=" or "abstract=", values %-escaped).
std::optional<sockaddr_un> UnixSocket(const QString& keys, socklen_t& length) {
    // Zeroed, which supplies both the nul that ends a path and the one that opens an abstract
    // name.
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    for (const QString& pair : keys.split(',')) {
        const QByteArray value = QByteArray::fromPercentEncoding(pair.section('=', 1).toUtf8());
        const bool abstract = pair.startsWith("abstract=");
        // Other keys, such as guid, are passed over; the first path or abstract key decides.
        if (!abstract && !pair.startsWith("path=")) continue;
        const size_t offset = abstract ? 1 : 0;
        // One byte has to remain: of the 108 in sun_path on Linux, a path may fill 107, an
        // abstract name 106 after its leading nul.
        if (value.isEmpty() || value.size() + offset >= sizeof where.sun_path) return std::nullopt;
        std::memcpy(where.sun_path + offset, value.constData(), value.size());
        // For /run/user/1000/bus, 18 characters, this is 2 + 0 + 18 + 1 = 21. An abstract name
        // gets no closing nul, since each byte within the length is part of the name.
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + value.size() + (abstract ? 0 : 1));
        return where;
    }
    return std::nullopt;
}

// A connection to the socket, and the bus's first answer to D-Bus's opening (a nul byte, then
// the credentials' AUTH), before the deadline.
bool Answers(const sockaddr_un& where, socklen_t length, Deadline deadline) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&where), length) == 0 ||
        ((errno == EINPROGRESS || errno == EAGAIN) && Ready(fd, POLLOUT, deadline))) {
        const QByteArray uid = QByteArray::number(getuid()).toHex();
        const QByteArray opening = QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
        char reply[64];
        answered = send(fd, opening.constData(), opening.size(), MSG_NOSIGNAL) == opening.size() &&
                   Ready(fd, POLLIN, deadline) && read(fd, reply, sizeof reply) > 0;
    }
    close(fd);
    return answered;
}

}  // namespace

std::optional<QString> SessionBusAddress(std::string& why) {
    const std::optional<std::string> named = UserVariable("DBUS_SESSION_BUS_ADDRESS");
    QStringList chosen = QString::fromStdString(named.value_or("")).split(u';', Qt::SkipEmptyParts);
    chosen.removeIf([](const QString& a) { return a.startsWith(QStringLiteral("autolaunch:")); });
    if (!chosen.isEmpty()) return chosen.join(u';');
    // A session that names no bus keeps it in the runtime folder (systemd's user bus).
    const std::optional<std::string> runtime = UserVariable("XDG_RUNTIME_DIR");
    const QString socket = QString::fromStdString(runtime.value_or("")) + QStringLiteral("/bus");
    if (runtime && !runtime->empty() && QFileInfo(socket).exists()) return QStringLiteral("unix:path=") + socket;
    why = named ? "no session bus: DBUS_SESSION_BUS_ADDRESS names none running (autolaunch)"
                : "no session bus: DBUS_SESSION_BUS_ADDRESS is not set";
    return std::nullopt;
}

bool SessionBusAnswers(const QString& address, Deadline deadline, std::string& why) {
    // D-Bus takes the first transport that connects; so does this.
    for (const QString& transport : address.split(';', Qt::SkipEmptyParts)) {
        if (!transport.startsWith("unix:")) return true;
        socklen_t length = 0;
        const std::optional<sockaddr_un> where = UnixSocket(transport.mid(5), length);
        if (where && Answers(*where, length, deadline)) return true;
    }
    why = "the session bus at " + address.toStdString() + " does not answer";
    return false;
}
