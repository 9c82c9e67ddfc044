// SPDX-License-Identifier: MIT
#pragma once
// Whether this machine can reach beyond itself, which stands in for the dial-up flag of the
// registry: it can while it has a usable default route (IPv4 or IPv6) through an interface
// that is up.

// Asked of the system now, for this process's network namespace where there is one.
bool MachineHasDefaultRoute();

#ifndef _WIN32
#include <functional>
#include <istream>
#include <string>

using InterfaceUpTest = std::function<bool(const std::string& interfaceName)>;

// Reads route tables in the text formats of /proc/net/route and /proc/net/ipv6_route.
// Routes that are not up, and reject (unreachable) routes, do not count.
bool HasDefaultRoute(std::istream& ipv4Routes, std::istream& ipv6Routes, const InterfaceUpTest& isUp);
#endif
