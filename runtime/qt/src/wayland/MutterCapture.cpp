// SPDX-License-Identifier: MIT
#include "qtbackend/wayland/MutterCapture.h"

#include "PipeWireFrames.h"
#include "SessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

const QString kCast = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString kSession = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");
const QString kStream = QStringLiteral("org.gnome.Mutter.ScreenCast.Stream");
const QString kDisplayConfig = QStringLiteral("org.gnome.Mutter.DisplayConfig");

// A connection of its own: Qt's shared session bus may have been opened, and have failed,
// under the address the program sets while Qt starts. Closing it ends, in mutter, whatever
// session it left open.
class Bus {
public:
    explicit Bus(const QString& address)
        : connection_(QDBusConnection::connectToBus(address, QStringLiteral("velquine-mutter-capture"))) {}
    ~Bus() { QDBusConnection::disconnectFromBus(connection_.name()); }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    QDBusConnection& Get() { return connection_; }
    bool Connected() const { return connection_.isConnected(); }

    // A call that waits no longer than the deadline; an error reply when it passes.
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args, Deadline deadline) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(args);
        const int left = MsLeft(deadline);
        if (left == 0) return m.createErrorReply(QDBusError::Timeout, {});
        return connection_.call(m, QDBus::Block, left);
    }

private:
    QDBusConnection connection_;
};

bool Failed(const QDBusMessage& reply) { return reply.type() != QDBusMessage::ReplyMessage; }
bool TimedOut(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
            reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.Timeout"));
}

// The connectors of the monitors that show part of the desktop, from GetCurrentState's
// logical monitors: a(iiduba(ssss)a{sv}), each naming its monitors by connector first.
std::vector<QString> ShownConnectors(const QDBusMessage& state) {
    std::vector<QString> connectors;
    if (state.arguments().size() < 3) return connectors;
    const QDBusArgument logical = state.arguments()[2].value<QDBusArgument>();
    logical.beginArray();
    while (!logical.atEnd()) {
        int x = 0, y = 0;
        double scale = 1;
        uint transform = 0;
        bool primary = false;
        logical.beginStructure();
        logical >> x >> y >> scale >> transform >> primary;
        logical.beginArray();
        while (!logical.atEnd()) {
            QString connector, vendor, product, serial;
            logical.beginStructure();
            logical >> connector >> vendor >> product >> serial;
            logical.endStructure();
            connectors.push_back(connector);
        }
        logical.endArray();
        logical.asVariant();  // its properties
        logical.endStructure();
    }
    logical.endArray();
    return connectors;
}

// Takes each stream's PipeWire node as mutter announces it, once the session starts.
class NodeCollector : public QObject {
    Q_OBJECT
public:
    explicit NodeCollector(size_t wanted) : wanted_(wanted) {}
    std::map<QString, uint> nodes;  // by stream path
    QEventLoop loop;

public Q_SLOTS:
    void Added(uint node, const QDBusMessage& signal) {
        nodes[signal.path()] = node;
        if (nodes.size() >= wanted_) loop.quit();
    }

private:
    size_t wanted_;
};

// Waits for every stream's node until the deadline; the streams by path, in order.
bool CollectNodes(Bus& bus, const QString& session, const std::vector<QString>& streams,
                  std::vector<std::uint32_t>& nodes, Deadline deadline) {
    NodeCollector collector(streams.size());
    for (const QString& stream : streams)
        bus.Get().connect(kCast, stream, kStream, QStringLiteral("PipeWireStreamAdded"), &collector,
                          SLOT(Added(uint, QDBusMessage)));
    if (Failed(bus.Call(kCast, session, kSession, QStringLiteral("Start"), {}, deadline))) return false;
    const int left = MsLeft(deadline);
    if (collector.nodes.size() < streams.size() && left > 0) {
        QTimer::singleShot(left, &collector.loop, &QEventLoop::quit);
        collector.loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    for (const QString& stream : streams) {
        const auto found = collector.nodes.find(stream);
        if (found == collector.nodes.end()) return false;
        nodes.push_back(found->second);
    }
    return true;
}

// The session's monitors, its streams, their nodes and frames.
std::optional<std::vector<OutputShot>> Record(Bus& bus, const QString& session, const std::vector<QString>& connectors,
                                              Deadline deadline, std::string& why) {
    std::vector<QString> streams;
    std::vector<OutputShot> shots;
    for (const QString& connector : connectors) {
        QVariantMap properties;
        properties[QStringLiteral("cursor-mode")] = QVariant::fromValue(uint(0));  // left out
        const QDBusMessage reply =
            bus.Call(kCast, session, kSession, QStringLiteral("RecordMonitor"), {connector, properties}, deadline);
        if (Failed(reply) || reply.arguments().isEmpty()) {
            why = TimedOut(reply) ? "timed out" : "the compositor refused the screen cast (is PipeWire running?)";
            return std::nullopt;
        }
        streams.push_back(reply.arguments()[0].value<QDBusObjectPath>().path());
        shots.push_back({connector.toStdString(), {}});
    }
    std::vector<std::uint32_t> nodes;
    if (!CollectNodes(bus, session, streams, nodes, deadline)) {
        why = MsLeft(deadline) == 0 ? "timed out" : "the compositor refused the screen cast (is PipeWire running?)";
        return std::nullopt;
    }
    auto frames = TakePipeWireFrames(nodes, deadline, why);
    if (!frames) return std::nullopt;
    for (size_t i = 0; i < shots.size(); ++i) shots[i].pixels = std::move((*frames)[i]);
    return shots;
}

}  // namespace

std::optional<std::vector<OutputShot>> MutterCapture::Capture(const std::vector<std::string>& outputs,
                                                              Deadline deadline, std::string& why) {
    std::string noBus;
    const std::optional<QString> found = SessionBusAddress(noBus);
    if (!found) {
        why = "no session bus";
        return std::nullopt;
    }
    const QString address = *found;
    // Qt's connect to a bus that takes no connection would wait far past the limit.
    if (!SessionBusAnswers(address, deadline, why)) {
        // Its waits end at the deadline, never before: one that ran out leaves no time.
        why = MsLeft(deadline) == 0 ? "timed out" : "no session bus";
        return std::nullopt;
    }
    Bus bus(address);
    if (!bus.Connected()) {
        why = "no session bus";
        return std::nullopt;
    }
    const QDBusMessage state = bus.Call(kDisplayConfig, QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
                                        kDisplayConfig, QStringLiteral("GetCurrentState"), {}, deadline);
    const std::vector<QString> shown = Failed(state) ? std::vector<QString>{} : ShownConnectors(state);
    if (shown.empty()) {
        why = TimedOut(state) ? "timed out" : "the compositor offers no screen cast";
        return std::nullopt;
    }
    // Each output named is a monitor that shows part of the desktop, under its connector's name.
    std::vector<QString> connectors;
    for (const std::string& output : outputs) {
        const QString connector = QString::fromStdString(output);
        if (std::find(shown.begin(), shown.end(), connector) == shown.end()) {
            why = "mutter shows no monitor " + output;
            return std::nullopt;
        }
        connectors.push_back(connector);
    }
    const QDBusMessage created = bus.Call(kCast, QStringLiteral("/org/gnome/Mutter/ScreenCast"), kCast,
                                          QStringLiteral("CreateSession"), {QVariantMap()}, deadline);
    if (Failed(created) || created.arguments().isEmpty()) {
        why = TimedOut(created) ? "timed out" : "the compositor refused the screen cast (is PipeWire running?)";
        return std::nullopt;
    }
    const QString session = created.arguments()[0].value<QDBusObjectPath>().path();
    auto shots = Record(bus, session, connectors, deadline, why);
    // Past the deadline the call is not made; closing the connection then ends the session.
    bus.Call(kCast, session, kSession, QStringLiteral("Stop"), {}, deadline);
    return shots;
}

#include "MutterCapture.moc"
