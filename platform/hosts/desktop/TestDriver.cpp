/*
 * Serves test commands over a Unix socket on the main loop, so they run one at a time and can use
 * GTK directly. OnIncoming makes a Connection for a client; its bytes go from OnRead through
 * Receive, which cuts them into lines, to Take, which gets the reply from Answer and queues it for
 * Write. Elements and windows are named by their place in a list built afresh for a command, so a
 * number holds only until the tree or the windows change. A Connection with a null driver is
 * closed, which the callbacks check before going on.
 */
#include "TestDriver.h"

#include "ButtonPeer.h"
#include "DesktopHost.h"
#include "DesktopWebEngine.h"
#include "Screenshot.h"
#include "Velt.Platform.ElementKinds.h"
#include "WidgetPeer.h"
#include "Widgets.h"
#include "Windows.UI.Xaml.Controls.h"

#include <glib/gstdio.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string_view>

#include <sys/stat.h>

namespace Velt::Platform::Desktop {

namespace Controls = Windows::UI::Xaml::Controls;
using Windows::UI::Xaml::UIElement;

namespace {

// A JSON string. Commands come from outside, so the text need not be UTF-8: what is not (a stray
// byte, a cut-off or overlong sequence, a surrogate) becomes U+FFFD, one for each such byte.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        // Unsigned, since a plain char may be negative for bytes from 0x80 up; those would miss
        // the test below and be escaped as control characters.
        auto const c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            auto const character =
                g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
            // -1 means invalid and -2 means cut off by the end of the text. Going on by a single
            // byte keeps a good character that follows a bad byte: 61 FF 62 becomes a, U+FFFD, b,
            // and the cut-off pair E2 82 becomes two U+FFFD.
            if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
                out += "\xEF\xBF\xBD";
                ++at;
                continue;
            }
            char encoded[6];
            // Validation accepts only the shortest form, so encoding the character again gives the
            // same bytes, and their length is also how far to move on in the text.
            auto const length = g_unichar_to_utf8(character, encoded);
            out.append(encoded, static_cast<std::size_t>(length));
            at += static_cast<std::size_t>(length);
            continue;
        }
        ++at;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        // An answer ends at its newline, so one inside a text must be escaped to keep the answer
        // on one line.
        case '\n':
            out += "\\n";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

std::string Error(std::string const& message) {
    return "{\"ok\":false,\"error\":" + Quote(message) + "}";
}

// A TextBlock gives its own text; a control with content gives that content when it is a string or
// a TextBlock. Anything else, such as a nested panel, gives an empty string.
std::string TextOf(UIElement const& element) {
    if (auto const* text = dynamic_cast<Controls::TextBlock const*>(&element))
        return text->Text();
    if (auto const* button = dynamic_cast<Controls::ContentControl const*>(&element)) {
        if (auto text = Windows::Foundation::try_unbox<std::string>(button->Content()))
            return *text;
        if (auto inner = std::dynamic_pointer_cast<Controls::TextBlock>(button->Content()))
            return inner->Text();
    }
    return {};
}

// Every element below the window's content, depth first; an element's id is its place in this
// list, and each comes with the id of its parent (-1 for the window's content).
std::vector<std::pair<std::shared_ptr<UIElement>, int>> AllElements() {
    std::vector<std::pair<std::shared_ptr<UIElement>, int>> all;
    auto window = Windows::UI::Xaml::Window::CurrentIfAny();
    std::function<void(std::shared_ptr<UIElement> const&, int)> add =
        [&](std::shared_ptr<UIElement> const& element, int parent) {
            if (!element)
                return;
            // Taken before the element is added, so the first one gets 0. Content with children A
            // and B, where A has a child C, gives content 0, A 1, C 2, B 3, with the parents -1,
            // 0, 1, 0.
            int const id = static_cast<int>(all.size());
            all.emplace_back(element, parent);
            for (auto const& child : ElementAccess::Children(*element))
                add(child, id);
        };
    if (window)
        add(window->Content(), -1);
    return all;
}

// The element whose id is `id`, or null.
std::shared_ptr<UIElement> ElementAt(std::string const& id) {
    auto const all = AllElements();
    try {
        // Throws for an id that is empty, not a number or too large, which ends as null like an
        // index past the end. "-1" wraps round to a huge value and fails the bounds check.
        auto const index = std::stoul(id);
        if (index < all.size())
            return all[index].first;
    } catch (std::exception const&) {
    }
    return nullptr;
}

} // namespace

// One client: the line read so far and the answers not yet written. Every read or write in flight
// holds a reference, so the buffers they use live until they complete, also after a close.
struct TestDriver::Connection : std::enable_shared_from_this<Connection> {
    TestDriver* driver; // null once closed
    GRef<GSocketConnection> socket;
    GRef<GCancellable> cancellable = GRef<GCancellable>::Adopt(g_cancellable_new());
    std::array<char, 64 * 1024> buffer{};
    std::string line;
    // Empty when no write is in flight, which is how Take knows whether to start one. GIO reads
    // straight from this string, so it must not change before OnWritten.
    std::string writing; // the answers being written
    std::string waiting; // the answers that came since
    bool ending = false; // the client sent everything; close once the answers are out

    using Hold = std::shared_ptr<Connection>;

    // GIO lets go of the connection once the signal handler returns, so it has to be held here.
    Connection(TestDriver* owner, GSocketConnection* client)
        : driver(owner), socket(GRef<GSocketConnection>::Sink(client)) {}

    // One read is in flight at a time, because OnRead starts the next after it has used the
    // buffer. The Hold on the heap carries a reference to the callback, which deletes it.
    void Read() {
        g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(socket.get())),
                                  buffer.data(), buffer.size(), G_PRIORITY_DEFAULT,
                                  cancellable.get(), OnRead, new Hold(shared_from_this()));
    }

    static void OnRead(GObject* stream, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Hold> const hold(static_cast<Hold*>(data));
        auto& self = **hold;
        GError* error = nullptr;
        // Finished before the driver is checked, since a cancelled read also leaves an error that
        // has to be freed.
        auto const count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
        if (error)
            g_error_free(error);
        if (!self.driver)
            return;
        // 0 is the end of the stream and -1 an error; both end the reading.
        if (count <= 0) {
            // The client has sent all it will; a last line without its newline still counts.
            self.ending = true;
            if (!self.line.empty())
                self.Take(std::exchange(self.line, {}));
            // If an answer is still being written, OnWritten closes the connection after the last
            // one. Take may have closed it already, hence the test of driver.
            if (self.driver && self.writing.empty())
                self.Close();
            return;
        }
        self.Receive(std::string_view(self.buffer.data(), static_cast<std::size_t>(count)));
        if (self.driver)
            self.Read();
    }

    // Lines may arrive in pieces or several at once. With "sta" held in line, the chunk "te\nclick
    // 3\nscr" runs state, then click 3, and leaves scr for the next read.
    void Receive(std::string_view chunk) {
        for (auto end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n')) {
            if (line.size() + end > MaxLineBytes)
                return Close();
            line.append(chunk.substr(0, end));
            chunk.remove_prefix(end + 1);
            // The exchange empties line before the command runs, so the next line starts from
            // nothing. If Take closes the connection, the rest of the chunk is dropped.
            Take(std::exchange(line, {}));
            if (!driver)
                return;
        }
        // Kept only up to the bound, so that a client cannot make the program hold a line of any
        // size.
        if (line.size() + chunk.size() > MaxLineBytes)
            return Close();
        line.append(chunk);
    }

    void Take(std::string command) {
        // Lets a client end its lines with CR LF without the CR becoming part of an id or a path.
        if (!command.empty() && command.back() == '\r')
            command.pop_back();
        auto const answer = driver->Answer(command);
        // Closing the connection while the command runs clears driver, so it is looked at again
        // before anything is queued.
        if (!driver)
            return;
        waiting += answer;
        waiting += '\n';
        // A client that does not read its answers would otherwise make them pile up without end.
        if (writing.size() + waiting.size() > MaxQueuedBytes)
            return Close();
        // With a write in flight the answer stays in waiting until OnWritten picks it up, which
        // keeps the answers in the order of their commands.
        if (writing.empty())
            Write();
    }

    // Writes all the answers that are waiting at once; those that come meanwhile wait for it.
    void Write() {
        writing = std::exchange(waiting, {});
        g_output_stream_write_all_async(g_io_stream_get_output_stream(G_IO_STREAM(socket.get())),
                                        writing.data(), writing.size(), G_PRIORITY_DEFAULT,
                                        cancellable.get(), OnWritten, new Hold(shared_from_this()));
    }

    static void OnWritten(GObject* stream, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Hold> const hold(static_cast<Hold*>(data));
        auto& self = **hold;
        GError* error = nullptr;
        // A write_all call succeeds only once every byte is out, so there are no partial writes to
        // carry on from.
        bool const written =
            g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, &error);
        if (error)
            g_error_free(error);
        if (!self.driver)
            return;
        if (!written)
            return self.Close();
        // Marks the write as done. Left filled, it would make Take believe that one is still in
        // flight, and later answers would never be sent.
        self.writing.clear();
        if (!self.waiting.empty())
            self.Write();
        else if (self.ending)
            self.Close();
    }

    // Ends the connection at once: the client sees its end, and what is in flight completes as
    // cancelled. The buffers stay until then.
    void Close() {
        if (!driver)
            return;
        // Leaving the driver's list may drop the last other reference, so this one keeps the
        // object alive until the function returns.
        auto const keep = shared_from_this();
        g_cancellable_cancel(cancellable.get());
        g_socket_shutdown(g_socket_connection_get_socket(socket.get()), true, true, nullptr);
        // Done before driver is cleared, as the list is reached through it.
        std::erase(driver->_connections, keep);
        driver = nullptr;
    }
};

TestDriver::TestDriver(DesktopHost& host, std::string socketPath)
    : _host(host), _socketPath(std::move(socketPath)),
      _service(GRef<GSocketService>::Adopt(g_socket_service_new())) {
    std::string error;
    // On failure the program goes on without a driver: no handler is connected, and _listening
    // stays false, so the destructor leaves the path alone.
    if (!Listen(error)) {
        std::fprintf(stderr, "velt-desktop: test driver cannot listen on %s: %s\n",
                     _socketPath.c_str(), error.c_str());
        return;
    }
    _listening = true;
    g_signal_connect(_service.get(), "incoming", G_CALLBACK(OnIncoming), this);
    g_socket_service_start(_service.get());
}

bool TestDriver::Listen(std::string& message) {
    GStatBuf status;
    // lstat looks at the path itself, so a symbolic link is refused even when it leads to a
    // socket. A leftover socket has to go, because binding to an existing path fails.
    if (g_lstat(_socketPath.c_str(), &status) == 0) {
        if (!S_ISSOCK(status.st_mode)) {
            message = "it exists and is not a socket (it is left as it is)";
            return false;
        }
        // Left behind by a run that did not end cleanly.
        g_unlink(_socketPath.c_str());
    }
    GError* error = nullptr;
    // Reads and frees the GError, so it may be used only right after a GIO call that set one.
    auto const fail = [&] {
        message = error->message;
        g_error_free(error);
        return false;
    };
    auto socket = GRef<GSocket>::Adopt(g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM,
                                                    G_SOCKET_PROTOCOL_DEFAULT, &error));
    if (!socket.get())
        return fail();
    auto address = GRef<GSocketAddress>::Adopt(g_unix_socket_address_new(_socketPath.c_str()));
    if (!g_socket_bind(socket.get(), address.get(), false, &error))
        return fail();
    // Whoever can connect can run scripts in the page, so the socket is its owner's only, whatever
    // the umask made of it. Nobody can connect before it listens.
    if (g_chmod(_socketPath.c_str(), 0600) != 0) {
        // The message is built before the unlink, which could overwrite errno. Since the bind the
        // file exists, and a failure from here on removes it at once, as the destructor deletes it
        // only when _listening is true.
        message = std::string("cannot make it private: ") + g_strerror(errno);
        g_unlink(_socketPath.c_str());
        return false;
    }
    if (!g_socket_listen(socket.get(), &error) ||
        !g_socket_listener_add_socket(G_SOCKET_LISTENER(_service.get()), socket.get(), nullptr,
                                      &error)) {
        g_unlink(_socketPath.c_str());
        return fail();
    }
    return true;
}

// New clients are shut out first, then the connected ones are closed. The callbacks of cancelled
// reads and writes can still run later; they find a null driver and return without touching this
// object.
TestDriver::~TestDriver() {
    g_signal_handlers_disconnect_by_data(_service.get(), this);
    g_socket_service_stop(_service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(_service.get()));
    // Close erases from _connections, so the loop walks a copy.
    for (auto const& connection : std::vector(_connections))
        connection->Close();
    // Only the socket this driver made: whatever else is there now is not ours to delete.
    GStatBuf status;
    if (_listening && g_lstat(_socketPath.c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
        g_unlink(_socketPath.c_str());
}

gboolean TestDriver::OnIncoming(GSocketService*, GSocketConnection* socket, GObject*,
                                gpointer self) {
    auto* driver = static_cast<TestDriver*>(self);
    auto connection = std::make_shared<Connection>(driver, socket);
    // Lets the destructor reach the connection; the read started next holds a reference of its
    // own.
    driver->_connections.push_back(connection);
    connection->Read();
    return true;
}

// Splits at the first space and passes the rest on whole: "script 3 a = 1" gives the verb script
// and the argument "3 a = 1", while "state" gives an empty argument. A standard exception becomes
// an error answer, so the client still gets a line for its command and the exception does not
// travel up into GLib's callbacks.
std::string TestDriver::Answer(std::string const& command) {
    auto const space = command.find(' ');
    auto const verb = command.substr(0, space);
    auto const argument = space == std::string::npos ? std::string() : command.substr(space + 1);
    try {
        if (verb == "state")
            return State();
        if (verb == "click")
            return Click(argument);
        if (verb == "screenshot")
            return Shoot(argument);
        if (verb == "script")
            return Script(argument);
        if (verb == "windows")
            return Windows();
        if (verb == "close")
            return CloseWindow();
        if (verb == "window-script")
            return WindowScript(argument);
        if (verb == "quit") {
            if (auto* application = _host.Application())
                g_application_quit(G_APPLICATION(application));
            return "{\"ok\":true}";
        }
        return Error("unknown command: " + verb);
    } catch (std::exception const& e) {
        return Error(e.what());
    }
}

std::string TestDriver::State() const {
    std::ostringstream out;
    auto* native = _host.Presenter().NativeWindow();
    int windows = 0;
    if (auto* application = _host.Application())
        windows = static_cast<int>(g_list_length(gtk_application_get_windows(application)));
    out << "{\"ok\":true,\"launches\":" << _host.LaunchCount()
        << ",\"activations\":" << _host.Presenter().ActivateCount() << ",\"windows\":" << windows
        << ",\"window\":";
    if (native) {
        // GTK gives null for a window without a title, and a string_view must not be made from
        // null.
        out << "{\"title\":"
            << Quote(gtk_window_get_title(native) ? gtk_window_get_title(native) : "")
            << ",\"mapped\":" << Bool(gtk_widget_get_mapped(GTK_WIDGET(native)))
            << ",\"width\":" << gtk_widget_get_width(GTK_WIDGET(native))
            << ",\"height\":" << gtk_widget_get_height(GTK_WIDGET(native)) << "}";
    } else {
        out << "null";
    }
    out << ",\"elements\":[";

    auto const all = AllElements();
    for (std::size_t id = 0; id < all.size(); ++id) {
        auto& [element, parent] = all[id];
        out << (id ? "," : "") << "{\"id\":" << id << ",\"parent\":" << parent
            << ",\"kind\":" << Quote(ElementKinds::Of(*element).name)
            << ",\"text\":" << Quote(TextOf(*element));
        // An element without a widget is listed without these fields. Shown tells whether the
        // widget and its ancestors are set visible, mapped whether it is really displayed, and
        // sensitive also takes the ancestors into account.
        if (auto* peer = WidgetPeer::Of(element.get())) {
            auto* widget = peer->Widget();
            out << ",\"shown\":" << Bool(gtk_widget_is_visible(widget))
                << ",\"mapped\":" << Bool(gtk_widget_get_mapped(widget))
                << ",\"sensitive\":" << Bool(gtk_widget_is_sensitive(widget));
            if (auto* button = dynamic_cast<ButtonPeer*>(peer))
                out << ",\"icon\":" << Quote(button->IconName());
            if (GTK_IS_SPINNER(widget))
                out << ",\"spinning\":" << Bool(gtk_spinner_get_spinning(GTK_SPINNER(widget)));
        }
        if (auto* webView = dynamic_cast<Controls::WebView*>(element.get())) {
            // A web view whose engine is of another type is listed without the page's fields.
            if (auto* engine = dynamic_cast<DesktopWebEngine*>(
                    &Velt::Platform::ElementAccess::Engine(*webView))) {
                auto* view = engine->View();
                auto const* uri = webkit_web_view_get_uri(view);
                auto const* title = webkit_web_view_get_title(view);
                out << ",\"uri\":" << Quote(uri ? uri : "")
                    << ",\"title\":" << Quote(title ? title : "")
                    << ",\"loading\":" << Bool(webkit_web_view_is_loading(view))
                    << ",\"canGoBack\":" << Bool(webkit_web_view_can_go_back(view))
                    << ",\"canGoForward\":" << Bool(webkit_web_view_can_go_forward(view));
            }
        }
        out << "}";
    }
    out << "]}";
    return out.str();
}

std::string TestDriver::Click(std::string const& id) {
    auto const element = ElementAt(id);
    auto* peer = WidgetPeer::Of(element.get());
    if (!peer || !GTK_IS_BUTTON(peer->Widget()))
        return Error("element " + id + " is not a button");
    auto* widget = peer->Widget();
    if (!gtk_widget_get_mapped(widget))
        return Error("element " + id + " is not shown");
    if (!gtk_widget_is_sensitive(widget))
        return Error("element " + id + " is disabled");
    // GtkButton shows itself pressed and emits clicked a moment later, so the answer can reach the
    // client before the click has had its effect.
    gtk_widget_activate(widget);
    return "{\"ok\":true}";
}

// The argument is an id, a space and the script, which may itself hold spaces: "3 f(1, 2)" runs
// f(1, 2) in element 3.
std::string TestDriver::Script(std::string const& argument) {
    auto const space = argument.find(' ');
    auto const id = argument.substr(0, space);
    auto const element = ElementAt(id);
    auto* webView = dynamic_cast<Controls::WebView*>(element.get());
    auto* engine =
        webView ? dynamic_cast<DesktopWebEngine*>(&Velt::Platform::ElementAccess::Engine(*webView))
                : nullptr;
    // A null engine covers a bad id, an element of another kind and an engine of another type. A
    // command with no script gets the same message.
    if (!engine || space == std::string::npos)
        return Error("element " + id + " is not a web view");
    auto const script = argument.substr(space + 1);
    // No callback is given, so ok means that the script was handed to WebKit; its result or
    // exception is not reported. The null world name runs it in the page's own script world, where
    // it sees the page's variables.
    webkit_web_view_evaluate_javascript(engine->View(), script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return "{\"ok\":true}";
}

// The path is the whole rest of the command, so it may hold spaces. The answer gives the window's
// size in GTK's units, as state does.
std::string TestDriver::Shoot(std::string const& path) {
    auto* native = _host.Presenter().NativeWindow();
    if (!native)
        return Error("no window");
    std::string error;
    if (!Screenshot::SavePng(native, path, error))
        return Error(error);
    return "{\"ok\":true,\"width\":" + std::to_string(gtk_widget_get_width(GTK_WIDGET(native))) +
           ",\"height\":" + std::to_string(gtk_widget_get_height(GTK_WIDGET(native))) + "}";
}

// The windows a person sees, and closing one as they would.

namespace {

// Every window open, the main one first, then the others in the order they were opened.
std::vector<GtkWindow*> OpenWindows(GtkWindow* main) {
    std::vector<GtkWindow*> windows;
    if (main)
        windows.push_back(main);
    auto* all = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(all); ++i) {
        auto* window = GTK_WINDOW(g_list_model_get_item(all, i));
        // g_list_model_get_item returns a new reference. It can be dropped at once because GTK
        // holds its own while the window is a toplevel; the pointers in the result are borrowed
        // and meant for use within one command.
        g_object_unref(window);
        if (window != main)
            windows.push_back(window);
    }
    return windows;
}

} // namespace

std::string TestDriver::Windows() const {
    auto* main = _host.Presenter().NativeWindow();
    std::ostringstream out;
    out << "{\"ok\":true,\"windows\":[";
    auto const windows = OpenWindows(main);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto* window = windows[i];
        auto const* title = gtk_window_get_title(window);
        // The index is the one that window-script takes. The title is the window's own, while uri
        // and pageTitle come from the web view found inside it and are left out when there is
        // none.
        out << (i ? "," : "") << "{\"index\":" << i << ",\"main\":" << Bool(window == main)
            << ",\"title\":" << Quote(title ? title : "")
            << ",\"mapped\":" << Bool(gtk_widget_get_mapped(GTK_WIDGET(window)));
        if (auto* view = Widgets::FirstWebView(GTK_WIDGET(window))) {
            auto const* uri = webkit_web_view_get_uri(view);
            auto const* page = webkit_web_view_get_title(view);
            out << ",\"uri\":" << Quote(uri ? uri : "")
                << ",\"pageTitle\":" << Quote(page ? page : "");
        }
        out << "}";
    }
    out << "]}";
    return out.str();
}

std::string TestDriver::CloseWindow() {
    auto* main = _host.Presenter().NativeWindow();
    if (!main)
        return Error("no window");
    // Goes through close-request, as the window's close button does, so a handler can still keep
    // the window open; ok means that closing was asked for.
    gtk_window_close(main);
    return "{\"ok\":true}";
}

// Works like Script but takes a place in OpenWindows instead of an element id, so it also reaches
// web views in windows outside the element tree.
std::string TestDriver::WindowScript(std::string const& argument) {
    auto const space = argument.find(' ');
    auto const index = argument.substr(0, space);
    auto const windows = OpenWindows(_host.Presenter().NativeWindow());
    WebKitWebView* view = nullptr;
    try {
        // The view stays null for a bad number, an index past the end or a window without a web
        // view, and these share the error below.
        if (auto const at = std::stoul(index); at < windows.size())
            view = Widgets::FirstWebView(GTK_WIDGET(windows[at]));
    } catch (std::exception const&) {
    }
    if (!view || space == std::string::npos)
        return Error("window " + index + " shows no web view");
    auto const script = argument.substr(space + 1);
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return "{\"ok\":true}";
}

} // namespace Velt::Platform::Desktop
