// orvik_network_services ROLE [PORT [SECONDS]]: runs one service double on
// 127.0.0.1 (port 0 picks one), prints "port N" once it listens and each log
// line as it happens, and stops after SECONDS (30 by default) or when its
// standard input closes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <unistd.h>

#include "External/RakNet/PeerInterface.h"
#include "Tools/NetworkServices/NetworkServices.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s facilitator|tester|proxy|master [port [seconds]]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<NetworkServiceDouble> service;
    if (std::strcmp(argv[1], "facilitator") == 0)
        service = std::make_unique<FacilitatorDouble>();
    else if (std::strcmp(argv[1], "tester") == 0)
        service = std::make_unique<ConnectionTesterDouble>();
    else if (std::strcmp(argv[1], "proxy") == 0)
        service = std::make_unique<ProxyDouble>();
    else if (std::strcmp(argv[1], "master") == 0)
        service = std::make_unique<MasterServerDouble>();
    else
    {
        std::fprintf(stderr, "unknown role %s\n", argv[1]);
        return 2;
    }
    const int port = argc > 2 ? std::atoi(argv[2]) : 0;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
    if (port < 0 || port > 0xFFFF || !service->Start(static_cast<unsigned short>(port)))
    {
        std::fprintf(stderr, "cannot listen on port %d\n", port);
        return 1;
    }
    std::printf("port %u\n", unsigned(service->Address().port));
    std::fflush(stdout);
    const RakNet::Time end = RakNet::GetTime() + RakNet::Time(seconds > 0 ? seconds : 30) * 1000;
    size_t printed = 0;
    while (RakNet::GetTime() < end)
    {
        service->Serve();
        for (; printed < service->Log().size(); ++printed)
            std::printf("%s\n", service->Log()[printed].c_str());
        std::fflush(stdout);
        pollfd in = {STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 1) > 0 && (in.revents & (POLLHUP | POLLIN)) != 0)
        {
            char byte;
            if (read(STDIN_FILENO, &byte, 1) <= 0)
                break;
        }
    }
    return 0;
}
