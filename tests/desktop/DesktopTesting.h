#pragma once

// What the desktop tests share: running the GLib main loop until something happened, a desktop
// host installed as the process's host, and a small HTTP server on the loopback address.

#include "DesktopHost.h"

#include <gio/gio.h>

#include <chrono>
#include <functional>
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

// Answers every GET with a small HTML page whose title is the request's path, never cached. Each
// connection is served on a thread of its own, so a connection that never sends a request (a
// browser opening one ahead of time) holds nothing up.
class LoopbackServer {
public:
    // Listens on `port`, or on a free port when it is 0.
    explicit LoopbackServer(std::uint16_t port = 0);
    ~LoopbackServer();
    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    std::uint16_t Port() const noexcept { return _port; }
    std::string Address(std::string const& path) const;
    // The request paths, in the order they came.
    std::vector<std::string> Requests() const;

private:
    static gboolean OnRun(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                          gpointer self);
    GSocketService* _service = nullptr;
    std::uint16_t _port = 0;
    mutable std::mutex _lock;
    std::vector<std::string> _requests;
};

} // namespace Velt::Platform::Desktop::Testing
