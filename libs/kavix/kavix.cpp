// The C interface, forwarding to the process's one link.
#include "kavix.h"

#include "KavixLink.h"

#include <cstdio>
#include <string>

using kavix::KavixLink;

extern "C" {

int StartSocket(void) { return KavixLink::instance().startSocket(); }
int CloseSocket(void) { return KavixLink::instance().closeSocket(); }
int Http_Start(void) { return KavixLink::instance().httpStart(); }
int Http_Stop(void) { return KavixLink::instance().httpStop(); }
unsigned char *Get_Frame(void) { return KavixLink::instance().getFrame(); }

int SendChangeName(const char *name)
{
    // A null text is answered with -1 here, before the link is asked for anything.
    return name ? KavixLink::instance().command("/api/name", name) : -1;
}

int SendChangePass(const char *password)
{
    return password ? KavixLink::instance().command("/api/password", password) : -1;
}

int SendClearPass(void) { return KavixLink::instance().command("/api/password/clear", {}); }

int SendChangeFpsRes(int fps, int width, int height)
{
    // An int prints as at most 11 characters, so three of them, two spaces and the terminator need
    // 36 bytes and cannot be cut off.
    char body[48];
    // The rate comes first, then width and height: "25 1280 720".
    std::snprintf(body, sizeof body, "%d %d %d", fps, width, height);
    return KavixLink::instance().command("/api/fpsres", body);
}

int SendReboot(void) { return KavixLink::instance().command("/api/reboot", {}); }
unsigned char *getResolutionParmas(void) { return KavixLink::instance().resolutionTable(); }

} // extern "C"
