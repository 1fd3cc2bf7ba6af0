/*
 * Runs the application model inside a GtkApplication and makes the GTK peers for its elements. The
 * constructor picks the renderer, checks that elements can be shown and ties the dispatcher to the
 * GLib main loop. Run answers options such as help by itself; otherwise it starts the application,
 * whose startup signal calls the start function and whose command-line and activate signals each
 * become a launch. Exceptions from the start function are stored while GLib's C code is on the
 * stack and thrown again once Run has taken everything down.
 */
#include "DesktopHost.h"

#include "ButtonPeer.h"
#include "ContentPeer.h"
#include "DesktopWebEngine.h"
#include "GridPeer.h"
#include "ProgressRingPeer.h"
#include "SoftwareRendering.h"
#include "StackPanelPeer.h"
#include "TestDriver.h"
#include "TextBlockPeer.h"
#include "Velt.Platform.ElementKinds.h"
#include "WebViewPeer.h"
#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Controls.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Velt::Platform::Desktop {

namespace Controls = Windows::UI::Xaml::Controls;
using Windows::ApplicationModel::Activation::ApplicationExecutionState;
using Windows::ApplicationModel::Activation::LaunchActivatedEventArgs;
using Windows::Foundation::DispatcherQueue;

namespace {

// Work queued on the dispatcher, from any thread, wakes the GLib main loop, which runs the queue
// once on its own thread. One idle source at a time is enough: it runs everything queued so far,
// and work queued while it runs schedules the next one.
struct MainLoopWake {
    // True from the moment a source is claimed until that source begins to run.
    std::atomic<bool> scheduled{false};
    // Weak because the queue's wake callback holds this struct; a strong pointer would keep both
    // alive in a cycle.
    std::weak_ptr<DispatcherQueue> queue;

    static gboolean Run(gpointer data) {
        auto& wake = **static_cast<std::shared_ptr<MainLoopWake>*>(data);
        // Cleared before the queue runs. Cleared afterwards, work posted just as the queue ran dry
        // would find the flag still set, schedule nothing and wait for some later post.
        wake.scheduled.store(false);
        if (auto queue = wake.queue.lock())
            queue->RunUntilIdle();
        return G_SOURCE_REMOVE;
    }

    static void Schedule(std::shared_ptr<MainLoopWake> const& wake) {
        // The exchange is atomic, so when several threads post at once exactly one of them sees
        // false and adds the source.
        if (wake->scheduled.exchange(true))
            return;
        auto* source = g_idle_source_new();
        // Idle sources default to a lower priority than GTK's redraws; at the default priority
        // queued work does not wait behind them. The release in Launch relies on this running
        // ahead of its own low-priority source.
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        // The source owns a heap copy of the shared pointer, deleted with the source, so the
        // struct outlives a queue that goes away while a wake is pending.
        g_source_set_callback(
            source, Run, new std::shared_ptr<MainLoopWake>(wake),
            [](gpointer data) { delete static_cast<std::shared_ptr<MainLoopWake>*>(data); });
        g_source_attach(source, g_main_context_default());
        // The main context keeps its own reference once the source is attached.
        g_source_unref(source);
    }
};

// Without a session bus there is no primary instance to find, so every start runs by itself
// rather than searching for a bus (which on X11 would try to start one).
bool HasSessionBus() {
    if (auto const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    auto const* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // This form of exists reports failure through the error code instead of throwing, so an
    // unreadable directory counts as no bus.
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

// The widget of each kind of element; a kind without an entry of its own is shown as the nearest
// kind it extends.
struct PeerMaker {
    std::string_view kind;
    std::unique_ptr<IElementPeer> (*make)(Windows::UI::Xaml::UIElement& element);
};

template <class Peer, class Element>
std::unique_ptr<IElementPeer> MakePeer(Windows::UI::Xaml::UIElement& element) {
    // Casting to a reference throws std::bad_cast if a table entry names an element type that the
    // element is not.
    return std::make_unique<Peer>(dynamic_cast<Element&>(element));
}

constexpr PeerMaker PeerMakers[] = {
    {"WebView", &MakePeer<WebViewPeer, Controls::WebView>},
    {"ProgressRing", &MakePeer<ProgressRingPeer, Controls::ProgressRing>},
    {"ButtonBase", &MakePeer<ButtonPeer, Controls::Primitives::ButtonBase>},
    {"TextBlock", &MakePeer<TextBlockPeer, Controls::TextBlock>},
    {"Grid", &MakePeer<GridPeer, Controls::Grid>},
    {"Panel", &MakePeer<StackPanelPeer, Controls::Panel>},
    {"UserControl", &MakePeer<ContentPeer, Windows::UI::Xaml::UIElement>},
    {"ContentControl", &MakePeer<ContentPeer, Windows::UI::Xaml::UIElement>},
};

// The outer loop climbs from the kind to its bases, so a kind's own entry wins over a base's
// wherever the two stand in the table. Grid is found at the first step, while a kind without an
// entry whose base is Panel is found at the second and gets a StackPanelPeer. Null means that the
// whole chain has no entry.
PeerMaker const* PeerMakerFor(ElementKind const& kind) {
    for (auto const* k = &kind; k; k = k->base)
        for (auto const& maker : PeerMakers)
            if (maker.kind == k->name)
                return &maker;
    return nullptr;
}

constexpr char Styles[] = R"css(
.velt-overlay {
    background-color: @theme_bg_color;
    border-radius: 12px;
    padding: 24px;
}
)css";

} // namespace

DesktopHost::DesktopHost(std::vector<std::string> commandLine, Options options)
    : _commandLine(std::move(commandLine)), _options(std::move(options)),
      _presenter(_options.title) {
    // Before anything starts GTK or WebKit, which read their renderer once.
    SoftwareRendering::Apply();
    // A kind of element this host cannot show is found here, not when a page first shows one.
    if (auto const missing = KindsWithoutPeer(ElementKinds::All()); !missing.empty())
        throw Windows::Foundation::InvalidOperationException("The desktop host cannot show a " +
                                                             std::string(missing.front()) + ".");
    // The callback needs the wake before the queue exists, so the queue is filled in afterwards. A
    // wake whose queue is unset or gone runs nothing.
    auto wake = std::make_shared<MainLoopWake>();
    _dispatcher = DispatcherQueue::CreateOnCurrentThread([wake] { MainLoopWake::Schedule(wake); });
    wake->queue = _dispatcher;
}

DesktopHost::~DesktopHost() {
    // The driver was given a reference to this host, so it goes while the host's members are still
    // whole.
    _driver.reset();
    // The queue may stay the thread's current one (the program's host lives until the process
    // exits, after the thread's own storage is gone); shut down, it takes no more work.
    _dispatcher->Shutdown();
}

// Quoting is not kept: a program name followed by "a" and "b c" gives "a b c". The space depends
// on the position, so an empty first argument still leaves one before the second. A command line
// with only the program name, or an empty one, gives an empty string.
std::string DesktopHost::JoinArguments(std::vector<std::string> const& commandLine) {
    std::string joined;
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        if (i > 1)
            joined += ' ';
        joined += commandLine[i];
    }
    return joined;
}

// Gives the output and exit status for a command line that needs no window, or nothing when the
// start should go on to a launch. A parse error comes first, then help, version and service, so
// "--help --version" prints the help.
std::optional<DesktopHost::LocalReply>
DesktopHost::ReplyLocally(std::vector<std::string> const& commandLine) {
    gboolean help = false;
    gboolean version = false;
    gboolean service = false;
    GOptionEntry const entries[] = {
        {"help", 'h', 0, G_OPTION_ARG_NONE, &help, "Show this help and exit", nullptr},
        {"version", 0, 0, G_OPTION_ARG_NONE, &version, "Show the version and exit", nullptr},
        {"gapplication-service", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &service, nullptr,
         nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    auto* context = g_option_context_new(nullptr);
    g_option_context_set_summary(context,
                                 "Shows one web site in a window of its own. Starting it again "
                                 "brings the open window to the front.");
    // GLib's built-in help prints and ends the process by itself; with it off, the help comes back
    // as text like the other replies.
    g_option_context_set_help_enabled(context, false);
    // Everything else stays the launch's, as it always was.
    g_option_context_set_ignore_unknown_options(context, true);
    g_option_context_add_main_entries(context, entries, nullptr);

    std::vector<char*> argv;
    // The pointers in argv lead into these copies, so the vector must be complete before they are
    // taken. The parser treats the first entry as the program name, hence the stand-by name for an
    // empty command line.
    std::vector<std::string> copies(commandLine);
    if (copies.empty())
        copies.emplace_back("velt-desktop");
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The parser takes out what it reads, in a list of its own.
    auto** strv = g_strdupv(argv.data());
    GError* error = nullptr;
    bool const parsed = g_option_context_parse_strv(context, &strv, &error);
    g_strfreev(strv);

    std::optional<LocalReply> reply;
    if (!parsed) {
        reply = LocalReply{1, {}, std::string("velt-desktop: ") + error->message + "\n"};
        g_error_free(error);
    } else if (help) {
        auto* text = g_option_context_get_help(context, true, nullptr);
        reply = LocalReply{0, text, {}};
        g_free(text);
    } else if (version) {
        reply = LocalReply{0, "velt-desktop " VELT_VERSION "\n", {}};
    } else if (service) {
        reply = LocalReply{1,
                           {},
                           "velt-desktop: --gapplication-service is not supported: velt-desktop "
                           "shows a window and is not started as a D-Bus service; start it "
                           "without that option\n"};
    }
    g_option_context_free(context);
    return reply;
}

void DesktopHost::Run(std::function<void()> const& start) {
    // Answered before the application object exists, so these replies need neither a display nor a
    // session bus and never reach a running instance.
    if (auto reply = ReplyLocally(_commandLine)) {
        std::fputs(reply->output.c_str(), stdout);
        std::fputs(reply->error.c_str(), stderr);
        std::fflush(stdout);
        std::fflush(stderr);
        _exitStatus = reply->exitStatus;
        return;
    }
    _start = start;
    _startError = nullptr;
    auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    if (!HasSessionBus())
        flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    // The new object comes with a reference of its own, which is adopted rather than added to.
    _application =
        GRef<GObject>::Adopt(G_OBJECT(gtk_application_new(_options.applicationId.c_str(), flags)));
    _presenter.Application(Application());
    g_signal_connect(_application.get(), "startup", G_CALLBACK(OnStartup), this);
    g_signal_connect(_application.get(), "command-line", G_CALLBACK(OnCommandLine), this);
    g_signal_connect(_application.get(), "activate", G_CALLBACK(OnActivate), this);

    std::vector<char*> argv;
    for (auto const& argument : _commandLine)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Returns when the main loop ends or, in a later start, once the primary instance has handled
    // the command line. In that second case startup does not fire here, so the start function is
    // not called.
    _exitStatus = g_application_run(G_APPLICATION(_application.get()),
                                    static_cast<int>(_commandLine.size()), argv.data());

    // The driver and the window go while the application still exists, and the presenter is given
    // null before the last reference held here is dropped. The handlers carry a pointer to this
    // host, so they are disconnected too.
    _driver.reset();
    _presenter.Close();
    _presenter.Application(nullptr);
    g_signal_handlers_disconnect_by_data(_application.get(), this);
    _application.reset();
    _start = nullptr;
    // Thrown only now, outside GLib's C frames and after the teardown. The exchange leaves no
    // error behind in the host.
    if (auto error = std::exchange(_startError, nullptr))
        std::rethrow_exception(error);
}

// GLib emits startup once, in the primary instance and ahead of its first command line, so the
// start function has run before the first launch is delivered.
void DesktopHost::OnStartup(GApplication* application, gpointer self) {
    auto& host = *static_cast<DesktopHost*>(self);
    host.InstallStyles();
    // Held until the first launch has had its chance to show the window, which then keeps the
    // application running.
    g_application_hold(application);
    host._holdsApplication = true;
    if (auto const* socket = std::getenv(TestDriver::SocketVariable); socket && *socket)
        host._driver = std::make_unique<TestDriver>(host, socket);
    try {
        if (host._start)
            host._start();
    } catch (...) {
        // An exception must not pass through the signal emission, so it is kept for Run and the
        // application is told to quit.
        host._startError = std::current_exception();
        g_application_quit(application);
    }
}

// Runs in the primary instance for its own command line and for those of later starts. The
// returned 0 becomes the exit status of the process that the command line came from.
int DesktopHost::OnCommandLine(GApplication*, GApplicationCommandLine* commandLine, gpointer self) {
    auto& host = *static_cast<DesktopHost*>(self);
    int argc = 0;
    char** argv = g_application_command_line_get_arguments(commandLine, &argc);
    std::vector<std::string> arguments(argv, argv + argc);
    g_strfreev(argv);
    host.Launch(JoinArguments(arguments));
    return 0;
}

void DesktopHost::OnActivate(GApplication*, gpointer self) {
    static_cast<DesktopHost*>(self)->Launch({});
}

void DesktopHost::Launch(std::string arguments) {
    // The first launch reports NotRunning and every further one Running. The count goes up before
    // delivery, so code run by the launch already sees itself counted.
    auto const previous = _launchCount == 0 ? ApplicationExecutionState::NotRunning
                                            : ApplicationExecutionState::Running;
    ++_launchCount;
    Activation::Launch(
        Windows::Foundation::make<LaunchActivatedEventArgs>(std::move(arguments), false, previous));
    // The exchange lets only the first launch undo the single hold taken at startup. If no window
    // has appeared when the low-priority source runs, nothing keeps the application going and its
    // main loop ends. The source carries its own reference to the application.
    if (std::exchange(_holdsApplication, false)) {
        // Released after whatever the launch queued has run.
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer application) {
                g_application_release(G_APPLICATION(application));
                return G_SOURCE_REMOVE;
            },
            g_object_ref(_application.get()), g_object_unref);
    }
}

void DesktopHost::InstallStyles() {
    auto* display = gdk_display_get_default();
    if (!display)
        return;
    auto provider = GRef<GtkCssProvider>::Adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), Styles, -1);
    // Application priority ranks above the theme's styles and below the user's own.
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Peers can be asked for before Run has started GTK, so it is initialized on demand. The check
// variant returns false without a display where plain initialization would end the process.
std::unique_ptr<IElementPeer> DesktopHost::CreatePeer(Windows::UI::Xaml::UIElement& element) {
    if (!gtk_is_initialized() && !gtk_init_check())
        throw Windows::Foundation::InvalidOperationException("There is no display to show on.");
    auto const& kind = ElementKinds::Of(element);
    auto const* maker = PeerMakerFor(kind);
    if (!maker)
        throw Windows::Foundation::InvalidOperationException("The desktop host cannot show a " +
                                                             std::string(kind.name) + ".");
    return maker->make(element);
}

// Kinds that are not leaves are passed over even when no entry fits them. The result keeps the
// order of the input, and the constructor names its first entry in the error.
std::vector<std::string_view>
DesktopHost::KindsWithoutPeer(std::span<ElementKind const* const> kinds) {
    std::vector<std::string_view> missing;
    for (auto const* kind : kinds)
        if (ElementKinds::IsLeaf(*kind) && !PeerMakerFor(*kind))
            missing.push_back(kind->name);
    return missing;
}

std::unique_ptr<IWebEngine> DesktopHost::CreateWebEngine(IWebEngineEvents& events) {
    if (!gtk_is_initialized() && !gtk_init_check())
        throw Windows::Foundation::InvalidOperationException("There is no display to show on.");
    // The engine works with the host's own launcher, the same one that Launcher returns.
    return std::make_unique<DesktopWebEngine>(events, _launcher);
}

} // namespace Velt::Platform::Desktop
