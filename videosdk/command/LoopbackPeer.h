#pragma once
#include <netinet/in.h>
#include <sys/types.h>

// The account behind a loopback TCP connection: the peer's own socket is found in the kernel's socket
// tables (/proc/net/tcp, and /proc/net/tcp6 for IPv4-mapped peers) by its address pair, and its owner read.
class LoopbackPeer {
public:
    // peer: the connection's remote end; local: our end. False when no such socket is listed.
    static bool OwnerUid(const sockaddr_in& peer, const sockaddr_in& local, uid_t& uid);
};
