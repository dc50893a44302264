// The local content server: see ContentServer.h. Runs until SIGINT or SIGTERM.

#include "tools/content-server/ContentServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{

// Every option takes exactly one value; --help is the only bare word.
constexpr const char* kUsage =
    "usage: content-server --root DIR --app-id ID --rest-key KEY [--port N (0: any)] [--port-file FILE]\n"
    "                      [--tls-cert FILE --tls-key FILE] [--faults FILE] [--pages DIR]\n";

int usage(const char* problem)
{
    std::fprintf(stderr, "content-server: %s\n%s", problem, kUsage);
    return 2;
}

/// Written whole under a temporary name first, so a reader never sees half a port number.
bool writePortFile(const std::string& path, uint16_t port)
{
    // rename replaces the target in one step, so a reader sees either the old file or the new one.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << port << "\n";
        // A failed write or flush leaves the temporary file behind and the port file untouched.
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    tools::ContentServer::Options options;
    std::string portFile;
    for (int i = 1; i < argc; ++i)
    {
        // --help is checked before any value is taken, so it works wherever it appears before a
        // bad option.
        const std::string option = argv[i];
        if (option == "--help")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An option in last place has no value and stops parsing, even when it is unknown.
        if (i + 1 >= argc)
            return usage(("missing the value of " + option).c_str());
        const std::string value = argv[++i];
        if (option == "--root")
            options.root = value;
        else if (option == "--port")
        {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            // "80x", "" and "-1" are all refused. strtol leaves end on the first character it
            // could not use.
            if (value.empty() || *end != '\0' || port < 0 || port > 65535)
                return usage("--port takes a number from 0 to 65535");
            options.port = static_cast<uint16_t>(port);
        }
        else if (option == "--port-file")
            portFile = value;
        else if (option == "--app-id")
            options.appId = value;
        else if (option == "--rest-key")
            options.restKey = value;
        else if (option == "--tls-cert")
            options.tlsCertificateFile = value;
        else if (option == "--tls-key")
            options.tlsKeyFile = value;
        else if (option == "--faults")
            options.faultsFile = value;
        else if (option == "--pages")
            options.pagesRoot = value;
        else
            return usage(("unknown option " + option).c_str());
    }
    if (options.root.empty() || options.appId.empty() || options.restKey.empty())
        return usage("--root, --app-id and --rest-key are required");
    // Exactly one of the two would otherwise reach start, which would refuse it.
    if (options.tlsCertificateFile.empty() != options.tlsKeyFile.empty())
        return usage("--tls-cert and --tls-key go together");

    // Blocked before the server's threads start, so they inherit the mask and only sigwait sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    tools::ContentServer server(options);
    if (!server.start())
    {
        std::fprintf(stderr, "content-server: %s\n", server.error().c_str());
        return 1;
    }
    // The port file is written only after start, so it holds the bound port even when --port was
    // 0.
    if (!portFile.empty() && !writePortFile(portFile, server.port()))
    {
        std::fprintf(stderr, "content-server: could not write the port file %s\n", portFile.c_str());
        return 1;
    }
    std::fprintf(stderr, "content-server: serving %s on 127.0.0.1:%u\n", options.root.c_str(), server.port());
    std::fflush(stderr);
    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives. stop then ends the daemon before main returns.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
