#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test
{

/// A page that never ends, on 127.0.0.1: each connection gets a 200 reply
/// whose body has no announced end, one byte of it every 50 ms, so no idle limit
/// ever ends it, until the client goes or the server stops. Connections are
/// served one after another.
class TricklingServer
{
public:
    TricklingServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~TricklingServer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }

    TricklingServer(const TricklingServer&) = delete;
    TricklingServer& operator=(const TricklingServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    /// Waits until `count` body bytes have gone out in all, or `timeout` passes; whether they have.
    bool waitForBytes(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this, count] { return m_bytes >= count; });
    }
    /// Waits until a client has closed its connection, or `timeout` passes; whether one has.
    bool waitForHangUp(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_hangUps > 0; });
    }

private:
    void serve()
    {
        while (!m_stopping)
        {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            trickle(connection);
            ::close(connection);
        }
    }

    void trickle(int connection)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<size_t>(n));
        }
        // No length: the body runs until the connection closes.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
        if (::send(connection, head.data(), head.size(), MSG_NOSIGNAL) < 0)
            return;
        while (!m_stopping)
        {
            // A hang-up shows as the socket turning readable with nothing to read.
            pollfd ready{connection, POLLIN, 0};
            if (::poll(&ready, 1, 50) > 0 && ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
                break;
            if (::send(connection, "x", 1, MSG_NOSIGNAL) != 1)
                break;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_bytes;
            m_changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_hangUps;
        m_changed.notify_all();
    }

    int m_listener = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_bytes = 0;
    int m_hangUps = 0;
    std::thread m_thread;
};

} // namespace test
