/*
 * Runs an HTTP server on its own thread, so that tests talk to it over real sockets. A hook set in
 * the constructor counts each request and notes its client before the registered handlers get it.
 * Stopping frees stalled handlers, ends the accept loop and joins the thread, in that order.
 */
#include "local_server.h"

#include <chrono>

LocalServer::LocalServer()
{
    m_server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &) {
        ++m_requests;
        std::lock_guard lock(m_mutex);
        // A set keeps one entry per address and port, so several requests over one kept-alive
        // connection count once.
        m_connections.emplace(req.remote_addr, req.remote_port);
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

LocalServer::~LocalServer()
{
    stop();
}

void LocalServer::start()
{
    m_port = m_server.bind_to_any_port("127.0.0.1");
    // The socket listens from bind on, so clients may connect at once; the
    // thread only starts accepting them.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only reaches a server that runs its accept loop.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LocalServer::stop()
{
    // Must come first: the join below would otherwise wait for handlers still held in
    // stall_point().
    release();
    if (m_thread.joinable()) {
        m_server.stop();
        m_thread.join();
    }
}

QString LocalServer::base_url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

int LocalServer::connection_count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_connections.size());
}

void LocalServer::serve(const std::string &path, std::string body, int status,
                        std::string content_type)
{
    m_server.Get(path, [body = std::move(body), status, content_type = std::move(content_type)](
                           const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(body, content_type);
    });
}

void LocalServer::stall_point()
{
    using namespace std::chrono_literals;
    // The limit keeps a forgotten release() from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!m_released && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
}

void LocalServer::release()
{
    m_released = true;
}
