/*
 * Gives the desktop tests a main loop they can turn by hand, an installed host, a small HTTP
 * server on the loopback address and a launcher that opens nothing. The server accepts connections
 * through the GLib main loop, so a test has to pump for requests to arrive, but answers each on a
 * worker thread. The test thread and the workers share the answers, the request log and the stop
 * state under one lock, with one condition variable to announce changes. Destroying the server
 * waits for the workers, which use it through a plain pointer.
 */
#include "DesktopTesting.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <stdexcept>

namespace Velt::Platform::Desktop::Testing {

// The condition is tested before the loop is turned, so one that already holds returns true at
// once, even with a timeout of zero.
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

// Needs a display and throws without one. The host stays installed after the call, so the caller
// has to end with SetHost(nullptr).
std::shared_ptr<DesktopHost> InstallHost() {
    if (!gtk_init_check())
        throw std::runtime_error("no display: run the desktop tests through desktop-with-display");
    auto host = std::make_shared<DesktopHost>(std::vector<std::string>{"velt-desktop-tests"});
    SetHost(host);
    return host;
}

namespace {
// The caller owns the returned address. It holds its own reference to the loopback address, so the
// one taken here can be dropped.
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
    // Port 0 lets the system choose. The socket is closed again before returning, so the caller
    // can bind the port itself or use it as an address where nobody listens.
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

LoopbackServer::Answer LoopbackServer::Page(std::string const& title, std::string const& body) {
    Answer answer;
    answer.body = "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
    return answer;
}

LoopbackServer::Answer LoopbackServer::Stall() {
    Answer answer;
    answer.stall = true;
    return answer;
}

// Up to 32 connections are served at once, each on its own thread, so a stalled request does not
// hold up the others. With port 0 the real port is read back from the effective address.
LoopbackServer::LoopbackServer(std::uint16_t port) : _service(g_threaded_socket_service_new(32)) {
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
    // Connected before the service starts, so no connection can be accepted without its handler.
    g_signal_connect(_service, "run", G_CALLBACK(OnRun), this);
    g_socket_service_start(_service);
}

LoopbackServer::~LoopbackServer() {
    g_signal_handlers_disconnect_by_data(_service, this);
    g_socket_service_stop(_service);
    g_socket_listener_close(G_SOCKET_LISTENER(_service));
    {
        // Connections still being served hold on to this server.
        std::unique_lock guard(_lock);
        _stopping = true;
        _changed.notify_all();
        // Ends soon after _stopping is set, because the waiting loops in Serve look at it again at
        // least every 50 ms.
        _changed.wait(guard, [&] { return _serving == 0; });
    }
    g_object_unref(_service);
}

std::string LoopbackServer::Address(std::string const& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

// Affects requests that arrive later. One that is already stalled works on its own copy of the old
// answer and goes on waiting.
void LoopbackServer::Set(std::string const& path, Answer answer) {
    std::lock_guard guard(_lock);
    _answers[path] = std::move(answer);
    _changed.notify_all();
}

std::vector<std::string> LoopbackServer::Requests() const {
    std::lock_guard guard(_lock);
    return _requests;
}

// Compares the whole path with its query: a request for "/a?x=1" is not counted under "/a".
std::size_t LoopbackServer::Count(std::string const& path) const {
    std::lock_guard guard(_lock);
    return static_cast<std::size_t>(std::count(_requests.begin(), _requests.end(), path));
}

gboolean LoopbackServer::OnRun(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                               gpointer self) {
    auto& server = *static_cast<LoopbackServer*>(self);
    {
        // Checking _stopping and counting the connection under one lock leaves no gap: either the
        // destructor sees this connection and waits for it, or the connection sees the stop and
        // never touches the server again.
        std::lock_guard guard(server._lock);
        if (server._stopping)
            return true;
        ++server._serving;
    }
    server.Serve(connection);
    std::lock_guard guard(server._lock);
    --server._serving;
    // Notified with the lock held, so the destructor cannot wake and free the server while this
    // thread still uses it.
    server._changed.notify_all();
    return true;
}

void LoopbackServer::Serve(GSocketConnection* connection) {
    auto* socket = g_socket_connection_get_socket(connection);
    auto* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
        // A connection opened ahead of time and never used must not keep the server from
        // stopping.
        if (!g_socket_condition_timed_wait(socket, G_IO_IN, 50000, nullptr, nullptr)) {
            std::lock_guard guard(_lock);
            if (_stopping)
                return;
            continue;
        }
        auto const got = g_input_stream_read(input, buffer, sizeof buffer, nullptr, nullptr);
        // Zero means that the client closed the connection before its headers were complete, a
        // negative value that reading failed. Neither is logged as a request.
        if (got <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // Cuts out the text between the first two spaces: in "GET /a?x=1 HTTP/1.1" the first is at 3,
    // so the path starts at 4 and is 6 characters long, "/a?x=1".
    auto const start = request.find(' ') + 1;
    auto const path = request.substr(start, request.find(' ', start) - start);
    Answer answer;
    {
        std::unique_lock guard(_lock);
        // Logged before the answer is chosen, so stalled requests show up in the log too.
        _requests.push_back(path);
        // The exact path wins, then the path without its query, so an answer set for "/a" also
        // serves "/a?x=1". A path with no answer gets a page titled with the path itself and a
        // link to "/next".
        auto found = _answers.find(path);
        if (found == _answers.end())
            found = _answers.find(path.substr(0, path.find('?')));
        answer = found != _answers.end() ? found->second
                                         : Page(path, "<a href=\"/next\">" + path + "</a>");
        // A stalled request waits until the client gives up or the server stops.
        while (answer.stall && !_stopping &&
               !g_socket_condition_check(socket,
                                         static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR)))
            _changed.wait_for(guard, std::chrono::milliseconds(50));
        if (answer.stall)
            return;
    }

    // Extra headers are inserted as they are, so each must end with its own "\r\n" or it would run
    // into the Connection line. The body length is counted in bytes, as Content-Length requires.
    auto const response =
        "HTTP/1.1 " + answer.status + "\r\nContent-Type: " + answer.contentType +
        "\r\nCache-Control: no-store\r\n" + answer.headers +
        "Connection: close\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n" +
        answer.body;
    auto* output = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    g_output_stream_write_all(output, response.data(), response.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
}

IAsyncOperation<bool> RecordingLauncher::LaunchUriAsync(std::shared_ptr<Uri> const& uri) {
    // A null address is recorded as an empty string, so the call still shows up in the list. The
    // operation returned is already complete, with true as its result.
    addresses.push_back(uri ? uri->AbsoluteUri() : std::string());
    Windows::Foundation::AsyncCompletion<bool> done;
    done.SetResult(true);
    return done.Operation();
}

} // namespace Velt::Platform::Desktop::Testing
