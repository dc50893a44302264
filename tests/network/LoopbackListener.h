#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace test
{

/// A listening socket on a free port of 127.0.0.1, for the test servers
/// that answer with bytes of their own rather than through a server library.
class LoopbackListener
{
public:
    LoopbackListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_socket, 4) == 0 && ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(m_socket); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool isListening() const { return m_port != 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    /// The next connection, or -1 once `stop` has been called.
    int accept() const { return ::accept(m_socket, nullptr, nullptr); }
    /// Ends the `accept` under way and every later one.
    void stop() const { ::shutdown(m_socket, SHUT_RDWR); }

    /// Reads a request up to the blank line that ends its head; false when the connection ends first.
    static bool readRequestHead(int connection)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

private:
    int m_socket = -1;
    unsigned short m_port = 0;
};

} // namespace test
