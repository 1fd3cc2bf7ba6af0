#include "TestDriver.h"

#include "ButtonPeer.h"
#include "DesktopHost.h"
#include "DesktopWebEngine.h"
#include "Screenshot.h"
#include "Velt.Platform.ElementKinds.h"
#include "WidgetPeer.h"
#include "Windows.UI.Xaml.Controls.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <functional>
#include <sstream>

namespace Velt::Platform::Desktop {

namespace Controls = Windows::UI::Xaml::Controls;
using Windows::UI::Xaml::UIElement;

namespace {

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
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
        auto const index = std::stoul(id);
        if (index < all.size())
            return all[index].first;
    } catch (std::exception const&) {
    }
    return nullptr;
}

} // namespace

struct TestDriver::Connection {
    TestDriver* driver;
    GRef<GSocketConnection> socket;
    GRef<GDataInputStream> input;
    GRef<GCancellable> cancellable;
};

TestDriver::TestDriver(DesktopHost& host, std::string socketPath)
    : _host(host), _socketPath(std::move(socketPath)),
      _service(GRef<GSocketService>::Adopt(g_socket_service_new())),
      _cancellable(GRef<GCancellable>::Adopt(g_cancellable_new())) {
    g_unlink(_socketPath.c_str());
    auto address = GRef<GSocketAddress>::Adopt(g_unix_socket_address_new(_socketPath.c_str()));
    GError* error = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(_service.get()), address.get(),
                                       G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                       nullptr, &error)) {
        std::fprintf(stderr, "velt-desktop: test driver cannot listen on %s: %s\n",
                     _socketPath.c_str(), error->message);
        g_error_free(error);
        return;
    }
    g_signal_connect(_service.get(), "incoming", G_CALLBACK(OnIncoming), this);
    g_socket_service_start(_service.get());
}

TestDriver::~TestDriver() {
    g_cancellable_cancel(_cancellable.get());
    g_signal_handlers_disconnect_by_data(_service.get(), this);
    g_socket_service_stop(_service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(_service.get()));
    g_unlink(_socketPath.c_str());
}

gboolean TestDriver::OnIncoming(GSocketService*, GSocketConnection* socket, GObject*,
                                gpointer self) {
    auto* connection = new Connection{
        static_cast<TestDriver*>(self), GRef<GSocketConnection>::Sink(socket), {}, {}};
    connection->input = GRef<GDataInputStream>::Adopt(
        g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(socket))));
    connection->cancellable = connection->driver->_cancellable;
    ReadNext(connection);
    return true;
}

void TestDriver::ReadNext(Connection* connection) {
    g_data_input_stream_read_line_async(connection->input.get(), G_PRIORITY_DEFAULT,
                                        connection->cancellable.get(), OnLine, connection);
}

void TestDriver::OnLine(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    GError* error = nullptr;
    gsize length = 0;
    char* line =
        g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(stream), result, &length, &error);
    if (g_cancellable_is_cancelled(connection->cancellable.get())) {
        g_free(line);
        line = nullptr;
    }
    if (!line) {
        // The client went away, or the driver did (cancelled): nothing more to answer.
        if (error)
            g_error_free(error);
        delete connection;
        return;
    }
    std::string command(line, length);
    g_free(line);
    if (!command.empty() && command.back() == '\r')
        command.pop_back();

    auto answer = connection->driver->Answer(command) + "\n";
    auto* output = g_io_stream_get_output_stream(G_IO_STREAM(connection->socket.get()));
    if (!g_output_stream_write_all(output, answer.data(), answer.size(), nullptr, nullptr,
                                   &error)) {
        g_error_free(error);
        delete connection;
        return;
    }
    ReadNext(connection);
}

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
    gtk_widget_activate(widget);
    return "{\"ok\":true}";
}

std::string TestDriver::Script(std::string const& argument) {
    auto const space = argument.find(' ');
    auto const id = argument.substr(0, space);
    auto const element = ElementAt(id);
    auto* webView = dynamic_cast<Controls::WebView*>(element.get());
    auto* engine =
        webView ? dynamic_cast<DesktopWebEngine*>(&Velt::Platform::ElementAccess::Engine(*webView))
                : nullptr;
    if (!engine || space == std::string::npos)
        return Error("element " + id + " is not a web view");
    auto const script = argument.substr(space + 1);
    webkit_web_view_evaluate_javascript(engine->View(), script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return "{\"ok\":true}";
}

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

} // namespace Velt::Platform::Desktop
