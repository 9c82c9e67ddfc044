// SPDX-License-Identifier: MIT
#include "winapi/DefaultRoute.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <net/if.h>
#include <net/route.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

bool Usable(unsigned long flags) { return (flags & RTF_UP) && !(flags & RTF_REJECT); }

// Sixteen digits are the most a 64-bit unsigned long holds. The whole text must be used up: "0003"
// gives 3, but "00g" stops after two characters and fails. The value counts only when the result
// is true.
bool HexField(const std::string& text, unsigned long& value) {
    if (text.empty() || text.size() > 16) return false;
    std::size_t used = 0;
    try {
        value = std::stoul(text, &used, 16);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask ..., after one header line.
bool HasIpv4Default(std::istream& table, const InterfaceUpTest& isUp) {
    std::string line;
    // Drops the header. On a stream that failed to open, this and the loop's reads fail too, so
    // the answer is false.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCnt, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCnt >> use >> metric >> mask)) continue;
        unsigned long dest = 0, fl = 0, msk = 0;
        if (!HexField(destination, dest) || !HexField(flags, fl) || !HexField(mask, msk)) continue;
        if (dest == 0 && msk == 0 && Usable(fl) && isUp(iface)) return true;
    }
    return false;
}

// Destination PrefixLength Source SourcePrefixLength NextHop Metric RefCnt Use Flags Device,
// with no header line.
bool HasIpv6Default(std::istream& table, const InterfaceUpTest& isUp) {
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCnt, use, flags, device;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCnt >> use >>
              flags >> device))
            continue;
        unsigned long prefixLength = 0, fl = 0;
        if (!HexField(prefix, prefixLength) || !HexField(flags, fl)) continue;
        // An IPv6 address is 32 hex digits, too long for HexField, so it is checked as text.
        const bool anyDestination = destination.size() == 32 && destination.find_first_not_of('0') == std::string::npos;
        if (anyDestination && prefixLength == 0 && Usable(fl) && isUp(device)) return true;
    }
    return false;
}

// Asked of the kernel rather than of /sys, whose view belongs to the namespace it was mounted in.
bool InterfaceIsUp(const std::string& name) {
    // IFNAMSIZ includes the terminating null, which the zeroed request supplies after the copy.
    if (name.empty() || name.size() >= IFNAMSIZ) return false;
    // The socket sends nothing; it only gives the ioctl something to act on. SOCK_CLOEXEC keeps it
    // out of programs started meanwhile.
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return false;
    ifreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    // The flags are read only after the ioctl succeeds; a failure, such as an unknown interface,
    // counts as down.
    const bool up = ::ioctl(sock, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP);
    ::close(sock);
    return up;
}

}  // namespace

// The IPv6 table is read only when IPv4 has no default route.
bool HasDefaultRoute(std::istream& ipv4Routes, std::istream& ipv6Routes, const InterfaceUpTest& isUp) {
    return HasIpv4Default(ipv4Routes, isUp) || HasIpv6Default(ipv6Routes, isUp);
}

bool MachineHasDefaultRoute() {
    // Opened afresh on each call, so the answer follows network changes. A table that can't be
    // opened simply adds no routes.
    std::ifstream ipv4("/proc/net/route");
    std::ifstream ipv6("/proc/net/ipv6_route");
    return HasDefaultRoute(ipv4, ipv6, InterfaceIsUp);
}
