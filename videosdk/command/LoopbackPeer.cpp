#include "command/LoopbackPeer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {
// The kernel prints each address as the raw 32-bit words in host order, then the port.
bool FindInTable(const char* table, bool ipv6, const sockaddr_in& peer, const sockaddr_in& local, uid_t& uid)
{
    std::FILE* file = std::fopen(table, "re");
    if (!file)
        return false;
    char peerText[40], localText[40];
    if (ipv6) {
        std::snprintf(peerText, sizeof peerText, "0000000000000000FFFF0000%08X", peer.sin_addr.s_addr);
        std::snprintf(localText, sizeof localText, "0000000000000000FFFF0000%08X", local.sin_addr.s_addr);
    } else {
        std::snprintf(peerText, sizeof peerText, "%08X", peer.sin_addr.s_addr);
        std::snprintf(localText, sizeof localText, "%08X", local.sin_addr.s_addr);
    }
    const unsigned peerPort = ntohs(peer.sin_port), localPort = ntohs(local.sin_port);
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file)) {
        char localAddress[40], remoteAddress[40];
        unsigned localAddressPort = 0, remoteAddressPort = 0, owner = 0;
        // sl: local rem st tx:rx tr:when retrnsmt uid
        if (std::sscanf(line, " %*u: %39[0-9A-Fa-f]:%x %39[0-9A-Fa-f]:%x %*x %*x:%*x %*x:%*x %*x %u", localAddress,
                        &localAddressPort, remoteAddress, &remoteAddressPort, &owner) != 5)
            continue;
        // The peer's socket: its local end is our peer, its remote end is us.
        if (localAddressPort == peerPort && remoteAddressPort == localPort && std::strcmp(localAddress, peerText) == 0 &&
            std::strcmp(remoteAddress, localText) == 0) {
            uid = static_cast<uid_t>(owner);
            found = true;
        }
    }
    std::fclose(file);
    return found;
}
}

bool LoopbackPeer::OwnerUid(const sockaddr_in& peer, const sockaddr_in& local, uid_t& uid)
{
    return FindInTable("/proc/net/tcp", false, peer, local, uid) ||
           FindInTable("/proc/net/tcp6", true, peer, local, uid);
}
