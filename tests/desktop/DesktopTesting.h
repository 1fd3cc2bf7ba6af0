#pragma once

// What the desktop tests share: running the GLib main loop until something happened, a desktop
// host installed as the process's host, and a small HTTP server on the loopback address.

#include "DesktopHost.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velt::Platform::Desktop::Testing {

// Runs the main loop until `done` holds or `timeout` passes; returns whether it holds.
bool PumpUntil(std::function<bool()> const& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Runs the main loop for a while, for things that must not happen.
void PumpFor(std::chrono::milliseconds duration);

// Makes a desktop host the process's host, with GTK initialized on the virtual display.
std::shared_ptr<DesktopHost> InstallHost();

// A loopback port on which nothing listens (at the moment of the call).
std::uint16_t FreePort();

// Answers every GET with a small HTML page whose title is the request's path, never cached, or
// with the answer set for that path. Each connection is served on a thread of its own, so a
// connection that never sends a request (a browser opening one ahead of time) holds nothing up.
class LoopbackServer {
public:
    struct Answer {
        std::string status = "200 OK";
        std::string contentType = "text/html";
        std::string headers; // further header lines, each ending in "\r\n"
        std::string body;
        bool stall = false; // never answers, until the client goes or the server stops
    };
    // An HTML page with that title and body.
    static Answer Page(std::string const& title, std::string const& body);
    static Answer Stall();

    // Listens on `port`, or on a free port when it is 0.
    explicit LoopbackServer(std::uint16_t port = 0);
    ~LoopbackServer();
    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    std::uint16_t Port() const noexcept { return _port; }
    std::string Address(std::string const& path) const;
    // The answer to requests for `path` (with its query, or without one to match any query).
    void Set(std::string const& path, Answer answer);
    // The request paths, in the order they came.
    std::vector<std::string> Requests() const;
    std::size_t Count(std::string const& path) const;

private:
    static gboolean OnRun(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                          gpointer self);
    void Serve(GSocketConnection* connection);
    GSocketService* _service = nullptr;
    std::uint16_t _port = 0;
    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::vector<std::string> _requests;
    std::map<std::string, Answer> _answers;
    int _serving = 0;
    bool _stopping = false;
};

// Takes the addresses the view hands on, and answers that each was handed to the browser.
class RecordingLauncher final : public ILauncher {
public:
    IAsyncOperation<bool> LaunchUriAsync(std::shared_ptr<Uri> const& uri) override;
    std::vector<std::string> addresses;
};

} // namespace Velt::Platform::Desktop::Testing
