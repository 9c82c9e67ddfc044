// SPDX-License-Identifier: MIT
// The dial-up flag worked out from the machine's routes: the kernel's answer, a namespace of its
// own, and the route tables as the kernel prints them.
#include "winapi/DefaultRoute.h"
#include "winapi/advapi32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include <sched.h>
#include <unistd.h>

namespace {

constexpr const char* Key = "System\\CurrentControlSet\\Services\\RemoteAccess";

// Reads the flag through the registry calls, as a program would. Any failure gives 0xEE, which is
// neither 0 nor 1 and so fails every comparison in these tests.
BYTE Flag() {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, Key, &key) != ERROR_SUCCESS) return 0xEE;
    // Filled beforehand, so that a call which reports success but writes nothing shows up as 0xEE
    // too.
    BYTE data[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    DWORD size = 4;
    const LONG status = RegQueryValueExA(key, "Remote Connection", nullptr, nullptr, data, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? data[0] : 0xEE;
}

// The kernel's own answer, through iproute2.
bool IpSeesADefaultRoute() {
    FILE* out = popen("{ ip -4 route show default; ip -6 route show default; } 2>/dev/null", "r");
    if (!out) return false;
    char buffer[256];
    // One line from either address family is enough; errors are dropped by the shell and do not
    // count as output.
    const bool any = std::fgets(buffer, sizeof buffer, out) != nullptr;
    pclose(out);
    return any;
}

TEST(DialUpFlag, TheFlagAgreesWithTheKernelsRoutes) { EXPECT_EQ(Flag(), IpSeesADefaultRoute() ? 1 : 0); }

// In a network namespace of its own the machine starts with no route at all; a default route
// that comes up sets the flag at the next read, and goes with its interface.
TEST(DialUpFlag, TheFlagFollowsADefaultRouteInANamespaceOfItsOwn) {
    // Creating a network namespace takes privileges, so the test is skipped for ordinary users.
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
    // This style runs the test binary afresh for the child. The child alone enters the new
    // namespace, and the test process keeps its own network.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each step has its own exit code, so a failure tells which one broke: 13, for instance, means
    // that the new route did not set the flag. Taking the interface down removes its route, and
    // the flag must return to 0.
    EXPECT_EXIT(
        {
            if (unshare(CLONE_NEWNET) != 0) std::_Exit(10);
            if (Flag() != 0) std::_Exit(11);
            if (std::system("ip link set lo up && ip route add default dev lo") != 0) std::_Exit(12);
            if (Flag() != 1) std::_Exit(13);
            if (std::system("ip link set lo down") != 0) std::_Exit(14);
            if (Flag() != 0) std::_Exit(15);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Route tables as the kernel prints them.
constexpr const char* Ipv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// A default route has destination and mask both zero. Flags 0003 are up (1) and gateway (2).
constexpr const char* Ipv4Default = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
// Addresses and masks are printed as little-endian words, so 00FFFFFF is a mask of 24 bits.
constexpr const char* Ipv4Subnet = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// The IPv6 table has no header line, and its columns differ: the prefix length follows the
// destination, and the flags come just before the interface name.
constexpr const char* Ipv6Default =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
// The prefix length is hexadecimal: 40 means 64 bits.
constexpr const char* Ipv6Subnet =
    "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n";
// The unreachable default that the kernel always keeps on the loopback interface.
constexpr const char* Ipv6LoopbackReject =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

// One pair of tables with the interfaces taken to be up, so that the rules are tested without
// touching the machine's own network.
struct RouteCase {
    const char* name;
    std::string ipv4, ipv6;
    std::set<std::string> upInterfaces;
    bool expected;
};

TEST(DefaultRoute, CountsOnlyUsableDefaultRoutesThroughInterfacesThatAreUp) {
    const std::string h = Ipv4Header;
    // The refused rows each break one condition. Flags 0002 lack the up bit, 0201 is up but
    // carries the reject bit 0200, and mask 00000080 covers one bit, so that route takes half of
    // the addresses and is no default. The loopback row counts as usable, which the namespace test
    // relies on.
    const RouteCase table[] = {
        {"IPv4 default", h + Ipv4Subnet + Ipv4Default, "", {"eth0", "lo"}, true},
        {"IPv4 default, interface down", h + Ipv4Default, "", {"lo"}, false},
        {"IPv4 subnet only", h + Ipv4Subnet, Ipv6Subnet, {"eth0", "lo"}, false},
        {"IPv4 default not up",
         h + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
         "",
         {"eth0"},
         false},
        {"IPv4 reject default",
         h + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n",
         "",
         {"eth0"},
         false},
        {"IPv4 0.0.0.0/1", h + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000080\t0\t0\t0\n", "", {"eth0"}, false},
        {"IPv4 default on loopback",
         h + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         "",
         {"lo"},
         true},
        {"IPv6 default only", h, std::string(Ipv6Subnet) + Ipv6Default + Ipv6LoopbackReject, {"eth0", "lo"}, true},
        {"IPv6 default, interface down", h, Ipv6Default, {"lo"}, false},
        {"IPv6 loopback reject only", h, Ipv6LoopbackReject, {"eth0", "lo"}, false},
        {"no tables at all", "", "", {"eth0", "lo"}, false},
        {"a garbled line is skipped", h + "eth0 zz\n" + Ipv4Default, "garbage\n", {"eth0"}, true},
    };
    for (const auto& row : table) {
        // Reading uses a stream up, so each row gets fresh ones.
        std::istringstream ipv4(row.ipv4), ipv6(row.ipv6);
        // Answers from the row's own set in place of the system.
        const auto isUp = [&row](const std::string& name) { return row.upInterfaces.contains(name); };
        EXPECT_EQ(HasDefaultRoute(ipv4, ipv6, isUp), row.expected) << row.name;
    }
}

}  // namespace
