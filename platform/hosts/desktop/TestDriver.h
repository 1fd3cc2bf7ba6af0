#pragma once

// For tests and tools only: when the environment names a socket (VELT_DESKTOP_DRIVER_SOCKET),
// the host listens on it and answers one-line commands on the main loop, so that a test can see
// what the window shows and use it the way a person would:
//
//   state              one line of JSON: the launches, the window, and every element in the tree
//                      with what its widget shows (shown, sensitive, text, spinning, the web
//                      view's address and title)
//   click <id>         presses the button with that element id; refused when it is not shown
//                      or not sensitive, as it would be for a person
//   screenshot <path>  writes a PNG of the window
//   script <id> <js>   runs a script in the page of the web view with that element id, the way
//                      the page's own code would (a link it clicks is followed like a user's)
//   quit               ends the program
//
// Every answer is one line of JSON with "ok" true or false (valid UTF-8 even when the command was
// not: bytes that are not UTF-8 come back as U+FFFD).
//
// The socket is its owner's only (mode 0600), and a path that exists and is not a socket is left as
// it is and not used. Answers are written without blocking the window: a client that stops
// reading while its answers pile up past MaxQueuedBytes is dropped, and so is one that sends a
// line longer than MaxLineBytes.

#include "GRef.h"

#include <gio/gio.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Velt::Platform::Desktop {

class DesktopHost;

class TestDriver {
public:
    static constexpr char const* SocketVariable = "VELT_DESKTOP_DRIVER_SOCKET";
    static constexpr std::size_t MaxLineBytes = 1 << 20;
    static constexpr std::size_t MaxQueuedBytes = 4 << 20;

    TestDriver(DesktopHost& host, std::string socketPath);
    ~TestDriver();
    TestDriver(TestDriver const&) = delete;
    TestDriver& operator=(TestDriver const&) = delete;

    // The answer to one command line.
    std::string Answer(std::string const& command);

private:
    struct Connection;
    bool Listen(std::string& error);
    static gboolean OnIncoming(GSocketService* service, GSocketConnection* connection,
                               GObject* source, gpointer self);

    std::string State() const;
    std::string Click(std::string const& id);
    std::string Shoot(std::string const& path);
    std::string Script(std::string const& argument);

    DesktopHost& _host;
    std::string const _socketPath;
    GRef<GSocketService> _service;
    bool _listening = false;
    std::vector<std::shared_ptr<Connection>> _connections;
};

} // namespace Velt::Platform::Desktop
