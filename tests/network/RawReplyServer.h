#pragma once

#include "tests/network/LoopbackListener.h"

#include <string>
#include <thread>

namespace test
{

/// Answers one connection on 127.0.0.1 with fixed bytes, for replies a real
/// server library would not send (a status line without any header field).
class RawReplyServer
{
public:
    explicit RawReplyServer(std::string reply) : m_reply(std::move(reply))
    {
        if (m_listener.isListening())
            m_thread = std::thread([this] { serveOne(); });
    }

    ~RawReplyServer()
    {
        m_listener.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    std::string url() const { return m_listener.url(); }

private:
    void serveOne()
    {
        const int connection = m_listener.accept();
        if (connection < 0)
            return;
        LoopbackListener::readRequestHead(connection);
        ::send(connection, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
        ::shutdown(connection, SHUT_RDWR);
        ::close(connection);
    }

    std::string m_reply;
    LoopbackListener m_listener;
    std::thread m_thread;
};

} // namespace test
