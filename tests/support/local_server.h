#pragma once

#include <httplib.h>

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

// A real HTTP server on 127.0.0.1 and an ephemeral port, running on its own
// thread for the lifetime of the object. Register handlers on server()
// before start(). Every request is counted, and so is every distinct client
// connection (told apart by the client's port).
class LocalServer final
{
public:
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    httplib::Server &server() { return m_server; }
    // Binds and starts serving; returns once the server accepts connections.
    void start();
    void stop();

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString base_url() const;

    int request_count() const { return m_requests; }
    int connection_count() const;

    // Serves path with the given body, status and content type.
    void serve(const std::string &path, std::string body, int status = 200,
               std::string content_type = "application/json");

    // Makes every handler that calls stall_point() wait until release() or
    // destruction; used for stalled answers.
    void stall_point();
    void release();

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic_int m_requests{0};
    mutable std::mutex m_mutex;
    std::set<std::pair<std::string, int>> m_connections;
    std::atomic_bool m_released{false};
};
