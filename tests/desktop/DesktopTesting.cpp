#include "DesktopTesting.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <stdexcept>

namespace Velt::Platform::Desktop::Testing {

bool PumpUntil(std::function<bool()> const& done, std::chrono::milliseconds timeout) {
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Never blocks for long, so the deadline is kept even when nothing happens.
        g_main_context_iteration(nullptr, false);
        g_usleep(1000);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds duration) {
    PumpUntil([] { return false; }, duration);
}

std::shared_ptr<DesktopHost> InstallHost() {
    if (!gtk_init_check())
        throw std::runtime_error("no display: run the desktop tests through desktop-with-display");
    auto host = std::make_shared<DesktopHost>(std::vector<std::string>{"velt-desktop-tests"});
    SetHost(host);
    return host;
}

namespace {
GSocketAddress* LoopbackAddress(std::uint16_t port) {
    auto* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    auto* address = g_inet_socket_address_new(loopback, port);
    g_object_unref(loopback);
    return address;
}
} // namespace

std::uint16_t FreePort() {
    GError* error = nullptr;
    auto* socket =
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, &error);
    auto* address = LoopbackAddress(0);
    if (!socket || !g_socket_bind(socket, address, true, &error))
        throw std::runtime_error(error ? error->message : "cannot bind");
    auto* bound = g_socket_get_local_address(socket, nullptr);
    auto const port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(address);
    g_socket_close(socket, nullptr);
    g_object_unref(socket);
    return port;
}

LoopbackServer::LoopbackServer(std::uint16_t port) : _service(g_threaded_socket_service_new(8)) {
    auto* address = LoopbackAddress(port);
    GObject* effective = nullptr;
    GError* error = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(_service), address, G_SOCKET_TYPE_STREAM,
                                       G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                       reinterpret_cast<GSocketAddress**>(&effective), &error)) {
        g_object_unref(address);
        throw std::runtime_error(error->message);
    }
    _port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
    g_object_unref(effective);
    g_object_unref(address);
    g_signal_connect(_service, "run", G_CALLBACK(OnRun), this);
    g_socket_service_start(_service);
}

LoopbackServer::~LoopbackServer() {
    g_signal_handlers_disconnect_by_data(_service, this);
    g_socket_service_stop(_service);
    g_socket_listener_close(G_SOCKET_LISTENER(_service));
    g_object_unref(_service);
}

std::string LoopbackServer::Address(std::string const& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

std::vector<std::string> LoopbackServer::Requests() const {
    std::lock_guard guard(_lock);
    return _requests;
}

gboolean LoopbackServer::OnRun(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                               gpointer self) {
    auto& server = *static_cast<LoopbackServer*>(self);
    // A connection opened ahead of time and never used must not keep the server from stopping.
    g_socket_set_timeout(g_socket_connection_get_socket(connection), 5);
    auto* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        auto const got = g_input_stream_read(input, buffer, sizeof buffer, nullptr, nullptr);
        if (got <= 0)
            return true;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    auto const start = request.find(' ') + 1;
    auto const path = request.substr(start, request.find(' ', start) - start);
    {
        std::lock_guard guard(server._lock);
        server._requests.push_back(path);
    }

    auto const body = "<html><head><title>" + path + "</title></head><body><a href=\"/next\">" +
                      path + "</a></body></html>";
    auto const response =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    auto* output = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    g_output_stream_write_all(output, response.data(), response.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return true;
}

} // namespace Velt::Platform::Desktop::Testing
