// Sends one command to the scripted cameras: fake-v4l2-ctl [-d DIR] COMMAND...
// (DIR defaults to FAKE_V4L2_DIR). Prints the answer; exits 1 on an error.
#include "FakeV4l2Client.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    std::string dir;
    int i = 1;
    if (argc > 2 && std::strcmp(argv[1], "-d") == 0) {
        dir = argv[2];
        i = 3;
    }
    if (i >= argc) {
        std::fprintf(stderr,
                     "usage: fake-v4l2-ctl [-d DIR] list | stats N | unplug N | plug N | replug N | ids N VVVV PPPP | key N |\n"
                     "                     freeze N 0|1 | corrupt N COUNT | ctrl N CID | dir\n");
        return 2;
    }
    std::string line;
    for (; i < argc; ++i)
        line += std::string(line.empty() ? "" : " ") + argv[i];
    const std::string reply = fakev4l2::Client(dir).send(line);
    std::puts(reply.empty() ? "error no answer (is the program running with the fake camera?)" : reply.c_str());
    return reply.rfind("ok", 0) == 0 ? 0 : 1;
}
