// SPDX-License-Identifier: MIT
// The routing table as Windows keeps it. The dial-up service's flag is gone from current
// Windows, so a default route through an interface that is up stands in for it, as on Linux.
// Windows' own order: the sockets' types first, then the routing table's.
#include <winsock2.h>
#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <netioapi.h>

#include "winapi/DefaultRoute.h"

namespace {

bool InterfaceIsUp(const NET_LUID& luid) {
    MIB_IF_ROW2 row{};
    row.InterfaceLuid = luid;
    return GetIfEntry2(&row) == NO_ERROR && row.OperStatus == IfOperStatusUp;
}

}  // namespace

bool MachineHasDefaultRoute() {
    PMIB_IPFORWARD_TABLE2 table = nullptr;
    if (GetIpForwardTable2(AF_UNSPEC, &table) != NO_ERROR || !table) return false;
    bool found = false;
    for (ULONG i = 0; i < table->NumEntries && !found; ++i) {
        const MIB_IPFORWARD_ROW2& route = table->Table[i];
        found = route.DestinationPrefix.PrefixLength == 0 && InterfaceIsUp(route.InterfaceLuid);
    }
    FreeMibTable(table);
    return found;
}
