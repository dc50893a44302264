#pragma once

#include "tests/network/LoopbackListener.h"

#include <poll.h>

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
        if (m_listener.isListening())
            m_thread = std::thread([this] { serve(); });
    }

    ~TricklingServer()
    {
        m_stopping = true;
        m_listener.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    TricklingServer(const TricklingServer&) = delete;
    TricklingServer& operator=(const TricklingServer&) = delete;

    std::string url() const { return m_listener.url(); }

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
            const int connection = m_listener.accept();
            if (connection < 0)
                return;
            trickle(connection);
            ::close(connection);
        }
    }

    void trickle(int connection)
    {
        if (!LoopbackListener::readRequestHead(connection))
            return;
        // No length: the body runs until the connection closes.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
        if (::send(connection, head.data(), head.size(), MSG_NOSIGNAL) < 0)
            return;
        while (!m_stopping)
        {
            // A hang-up shows as the socket turning readable with nothing to read.
            pollfd ready{connection, POLLIN, 0};
            char byte = 0;
            if (::poll(&ready, 1, 50) > 0 && ::recv(connection, &byte, 1, MSG_DONTWAIT) <= 0)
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

    LoopbackListener m_listener;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_bytes = 0;
    int m_hangUps = 0;
    std::thread m_thread;
};

} // namespace test
