// SPDX-License-Identifier: MIT
#pragma once
// The user's session bus for a compositor's D-Bus interfaces: the one the environment names,
// never one that D-Bus would start, and asked first whether it answers, within the time left,
// since connecting to a bus that is stuck would wait without end.
#include "qtbackend/wayland/Deadline.h"

#include <QString>

#include <optional>
#include <string>

// The user's bus: the address in DBUS_SESSION_BUS_ADDRESS, without the transports that would
// start a bus (autolaunch), else the bus in the runtime folder; nothing, with the reason in
// `why`, when there is neither.
std::optional<QString> SessionBusAddress(std::string& why);

// Whether a bus at `address` takes a connection and answers its first words before
// `deadline`; false, with the reason in `why`, when not. Transports other than unix sockets are
// taken as answering.
bool SessionBusAnswers(const QString& address, Deadline deadline, std::string& why);
