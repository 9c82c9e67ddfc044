// SPDX-License-Identifier: MIT
#include "qtbackend/wayland/KWinCapture.h"

#include "SessionBus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr char kService[] = "org.kde.KWin";
constexpr char kPath[] = "/org/kde/KWin/ScreenShot2";
constexpr char kInterface[] = "org.kde.KWin.ScreenShot2";
// Qt keeps connections by name, and connecting under a name still in use hands back the old one,
// so Capture must disconnect this name before it can connect afresh.
constexpr char kConnection[] = "velquine-kwin-capture";
// A reply's image never needs more; anything larger is not a screen's.
constexpr qsizetype kMaxBytes = qsizetype{1} << 30;

// The pipe KWin writes the image to: both ends closed on exec, the read end polled.
class Pipe {
public:
    Pipe() {
        if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
        // Only the read end is non-blocking, so that Drain can stop when the pipe is empty; the
        // end handed to KWin still blocks when the pipe is full.
        if (fds_[0] >= 0) fcntl(fds_[0], F_SETFL, fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
    }
    ~Pipe() {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    // A failed pipe2 leaves both ends at -1, so testing one is enough.
    bool Open() const { return fds_[0] >= 0; }
    int ReadEnd() const { return fds_[0]; }
    int WriteEnd() const { return fds_[1]; }
    // Our copy of the write end goes once KWin holds its own, so that its close ends the data.
    void CloseWriteEnd() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// Reads what the pipe holds now into `data`; false at the end of the data or on an error.
bool Drain(int fd, QByteArray& data) {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            // The chunk that would pass the limit is dropped and reading stops, so the data never
            // grows beyond kMaxBytes.
            if (data.size() + n > kMaxBytes) return false;
            data.append(chunk, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // An empty pipe that is still open gives EAGAIN and so true; a read of 0 bytes, the
            // end of the data, gives false.
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
}

// A missing key gives 0, which CaptureScreen's final check refuses for width, height, stride and
// format alike.
uint UInt(const QVariantMap& results, const char* key) { return results.value(key).toUInt(); }

// The one line for a refused or failed call.
std::string Refusal(const QDBusError& error, const QString& output) {
    const QString name = error.name();
    if (name.endsWith(".NoAuthorized"))
        return "KWin refused the snapshot (not authorised): velquine's .desktop file is not installed, or not "
               "yet in KDE's service cache";
    if (name == "org.freedesktop.DBus.Error.NameHasNoOwner" || error.type() == QDBusError::ServiceUnknown ||
        error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownInterface ||
        error.type() == QDBusError::UnknownMethod)
        return "KWin's ScreenShot2 is not on the session bus";
    if (name.endsWith(".InvalidScreen"))
        return "KWin has no output named \"" + output.toStdString() +
               "\": the program is not on KWin's Wayland display";
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout)
        return "KWin gave no snapshot of " + output.toStdString() + " in time";
    return "KWin gave no snapshot of " + output.toStdString() + ": " + error.message().toStdString() + " (" +
           name.toStdString() + ")";
}

// One output's picture as it comes: CaptureScreen with the pipe's write end, the image read
// from the pipe as KWin writes it, then cut to the size the reply gives.
struct Screen {
    QString output;
    Pipe pipe;
    QDBusPendingCall pending{QDBusPendingCall::fromCompletedCall(QDBusMessage())};
    QByteArray data;
    qsizetype expected = -1;  // once the reply came
    QVariantMap results;
    bool open = true;
    std::string failure;

    bool Done() const { return !failure.empty() || (expected >= 0 && (data.size() >= expected || !open)); }

    void Ask(QDBusConnection& bus, Deadline deadline) {
        if (!pipe.Open()) {
            failure = "no pipe for KWin's snapshot";
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CaptureScreen");
        call.setAutoStartService(false);
        const QVariantMap options{{"native-resolution", true}, {"include-cursor", false}};
        call << output << options << QVariant::fromValue(QDBusUnixFileDescriptor(pipe.WriteEnd()));
        pending = bus.asyncCall(call, std::max(1, MsLeft(deadline)));
        pipe.CloseWriteEnd();
    }

    // The reply, once it came; the data may come before it or after it.
    void TakeReply() {
        if (expected >= 0 || !failure.empty() || !pending.isFinished()) return;
        QDBusPendingReply<QVariantMap> reply(pending);
        if (reply.isError()) {
            failure = Refusal(reply.error(), output);
            return;
        }
        results = reply.value();
        if (results.value("type").toString() != "raw") {
            failure = "KWin's snapshot of " + output.toStdString() + " is not a raw image";
            return;
        }
        expected = qsizetype{UInt(results, "stride")} * UInt(results, "height");
    }

    // The picture, taken out of what was read: where KWin gave 32 bits a pixel, the image is
    // made where the data lies, without a copy (a screen's picture is large).
    std::optional<QImage> Image(std::string& why) {
        if (!failure.empty()) {
            why = failure;
            return std::nullopt;
        }
        const int width = static_cast<int>(UInt(results, "width"));
        const int height = static_cast<int>(UInt(results, "height"));
        const qsizetype stride = UInt(results, "stride");
        const uint format = UInt(results, "format");
        if (width <= 0 || height <= 0 || stride < qsizetype{width} * 4 || data.size() < expected || format == 0 ||
            format >= QImage::NImageFormats) {
            why = "KWin's snapshot of " + output.toStdString() + " came incomplete";
            return std::nullopt;
        }
        const auto qtFormat = static_cast<QImage::Format>(format);
        if (qtFormat == QImage::Format_RGB32 || qtFormat == QImage::Format_ARGB32 ||
            qtFormat == QImage::Format_ARGB32_Premultiplied) {
            auto* kept = new QByteArray(std::move(data));
            auto* bits = reinterpret_cast<uchar*>(kept->data());
            // The screen is opaque: its alpha byte says nothing, premultiplied or not.
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<quint32*>(bits + y * stride);
                for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
            }
            return QImage(
                bits, width, height, stride, QImage::Format_RGB32,
                [](void* info) { delete static_cast<QByteArray*>(info); }, kept);
        }
        QImage image = QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, qtFormat)
                           .convertToFormat(QImage::Format_RGB32);
        data = QByteArray();
        return image;
    }
};

// Every screen's picture, asked for all at once and read side by side.
std::optional<std::vector<OutputShot>> CaptureScreens(QDBusConnection& bus, const std::vector<std::string>& names,
                                                      Deadline deadline, std::string& why) {
    std::vector<std::unique_ptr<Screen>> screens;
    for (const std::string& name : names) {
        auto screen = std::make_unique<Screen>();
        screen->output = QString::fromStdString(name);
        screen->Ask(bus, deadline);
        screens.push_back(std::move(screen));
    }
    for (;;) {
        std::vector<pollfd> reading;
        bool allDone = true;
        for (auto& s : screens) {
            s->TakeReply();
            if (!s->failure.empty()) {
                why = s->failure;
                return std::nullopt;
            }
            if (s->Done()) continue;
            allDone = false;
            if (s->open) reading.push_back({s->pipe.ReadEnd(), POLLIN, 0});
        }
        if (allDone) break;
        const int left = MsLeft(deadline);
        if (left == 0) {
            for (auto& s : screens)
                if (!s->Done()) {
                    why = "KWin gave no snapshot of " + s->output.toStdString() + " in time";
                    break;
                }
            return std::nullopt;
        }
        // Short waits while a reply is out: nothing wakes the poll when it comes (with every
        // pipe read to its end, the poll only waits).
        const int polled = poll(reading.data(), reading.size(), std::min(left, 10));
        if (polled < 0 && errno != EINTR) {
            why = "cannot read KWin's snapshot";
            return std::nullopt;
        }
        for (const pollfd& p : reading)
            if (p.revents)
                for (auto& s : screens)
                    if (s->pipe.ReadEnd() == p.fd) s->open = Drain(p.fd, s->data);
    }
    std::vector<OutputShot> shots;
    for (auto& s : screens) {
        std::optional<QImage> pixels = s->Image(why);
        if (!pixels) return std::nullopt;
        shots.push_back({s->output.toStdString(), std::move(*pixels)});
    }
    return shots;
}

}  // namespace

std::optional<std::vector<OutputShot>> KWinCapture::Capture(const std::vector<std::string>& outputs, Deadline deadline,
                                                            std::string& why) {
    const std::optional<QString> address = SessionBusAddress(why);
    if (!address || !SessionBusAnswers(*address, deadline, why)) return std::nullopt;

    std::optional<std::vector<OutputShot>> shots;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(*address, kConnection);
        if (!bus.isConnected()) {
            why = "no session bus at " + address->toStdString() + ": " + bus.lastError().message().toStdString();
        } else {
            shots = CaptureScreens(bus, outputs, deadline, why);
        }
    }
    QDBusConnection::disconnectFromBus(kConnection);
    return shots;
}
