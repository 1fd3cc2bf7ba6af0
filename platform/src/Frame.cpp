/*
 * Moves between pages with a back and a forward history, and raises Loading for the page shown.
 * Navigate makes a page through the application's metadata provider; GoBack and GoForward reuse
 * the page kept in an entry. All three move entries between _current and the two stacks before
 * Show sets the content and raises the navigated event. OnContentChanged starts a new content
 * generation and calls ScheduleLoading, which Window also calls when a frame becomes its content;
 * the generation ties a queued Loading to the content it was queued for.
 */
#include "LoadingPass.h"
#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.Markup.h"

namespace Windows::UI::Xaml::Controls {

using Navigation::NavigationMode;
using Windows::Foundation::make;
using Windows::Foundation::TypeName;

Frame::Frame() = default;

bool Frame::Navigate(TypeName sourcePageType, std::shared_ptr<IInspectable> const& parameter,
                     std::shared_ptr<Media::Animation::NavigationTransitionInfo> const&) {
    auto const provider =
        Windows::Foundation::try_as<Markup::IXamlMetadataProvider>(Application::Current());

    std::shared_ptr<Markup::IXamlType> type;
    std::shared_ptr<IInspectable> page;
    std::exception_ptr error;
    // Nothing in the frame has changed yet, so a failure here leaves the shown page and both
    // histories as they were.
    try {
        if (provider)
            type = provider->GetXamlType(sourcePageType);
        if (type) {
            page = type->ActivateInstance();
            if (!page)
                throw Windows::Foundation::NullReferenceException(
                    "The page type " + type->FullName() + " made no page.");
        }
    } catch (...) {
        error = std::current_exception();
    }

    if (error) {
        // A handler that marks the failure as handled turns the exception into a false result;
        // otherwise the caller gets the original exception.
        if (!Fail(sourcePageType, error))
            std::rethrow_exception(error);
        return false;
    }
    if (!type) {
        // Reached without a provider, or when the provider does not know the type. The result is
        // false whether or not a handler marks the failure as handled.
        Fail(sourcePageType, nullptr);
        return false;
    }

    // With A shown, navigating to B puts A on the back stack and drops the forward entries.
    if (_current)
        _backStack.push_back(std::move(*_current));
    _forwardStack.clear();
    _current = Entry{sourcePageType, parameter, std::move(page)};
    Show(*_current, NavigationMode::New);
    return true;
}

void Frame::GoBack() {
    if (_backStack.empty())
        return;
    // Navigate fills the back stack only while it sets a new current entry, so _current holds one
    // here.
    _forwardStack.push_back(std::move(*_current));
    _current = std::move(_backStack.back());
    _backStack.pop_back();
    Show(*_current, NavigationMode::Back);
}

void Frame::GoForward() {
    if (_forwardStack.empty())
        return;
    _backStack.push_back(std::move(*_current));
    _current = std::move(_forwardStack.back());
    _forwardStack.pop_back();
    Show(*_current, NavigationMode::Forward);
}

void Frame::Show(Entry const& entry, NavigationMode mode) {
    auto self = std::dynamic_pointer_cast<Frame>(weak_from_this().lock());
    if (auto page = std::dynamic_pointer_cast<Page>(entry.page))
        page->_frame = self;
    // The entry may live in a history stack that a handler changes; keep what the event needs.
    auto content = entry.page;
    auto parameter = entry.parameter;
    auto const pageType = entry.pageType;
    Content(content);
    if (_navigated)
        _navigated(std::static_pointer_cast<IInspectable>(self),
                   make<Navigation::NavigationEventArgs>(content, parameter, pageType, mode));
}

// The handlers and this method share one arguments object, so what a handler sets can be read back
// after the event.
bool Frame::Fail(TypeName pageType, std::exception_ptr error) {
    auto args = make<Navigation::NavigationFailedEventArgs>(std::move(error), pageType);
    _navigationFailed(weak_from_this().lock(), args);
    return args->Handled();
}

void Frame::OnContentChanged() {
    // A callback still queued for the former content finds another generation and returns without
    // raising Loading.
    ++_contentGeneration;
    ScheduleLoading();
}

bool Frame::IsWindowContent() const {
    auto window = Window::CurrentIfAny();
    return window && window->Content().get() == static_cast<UIElement const*>(this);
}

// A page that the frame shows while it is in the window, or that it already showed when it
// entered the window, hears Loading once from the next pass of the dispatcher, provided it is
// still what the frame shows and the frame is still in the window by then.
void Frame::ScheduleLoading() {
    auto const generation = _contentGeneration;
    if (!IsWindowContent() || _loadingQueuedFor == generation || _loadingRaisedFor == generation)
        return;
    auto element = std::dynamic_pointer_cast<FrameworkElement>(Content());
    if (!element)
        return;
    _loadingQueuedFor = generation;
    std::weak_ptr<Frame> weakFrame = std::dynamic_pointer_cast<Frame>(weak_from_this().lock());
    std::weak_ptr<FrameworkElement> weakElement = element;
    Velt::Platform::LoadingPass::Schedule([weakFrame, weakElement, generation] {
        auto frame = weakFrame.lock();
        auto element = weakElement.lock();
        if (!frame || !element)
            return;
        // Cleared even when nothing is raised below, so that a frame that left the window can
        // queue the same content again on its return.
        if (frame->_loadingQueuedFor == generation)
            frame->_loadingQueuedFor = 0;
        if (frame->_contentGeneration != generation || !frame->IsWindowContent())
            return;
        // Set before the handlers run, so that a ScheduleLoading call from one of them does not
        // queue this content again.
        frame->_loadingRaisedFor = generation;
        Velt::Platform::ElementAccess::RaiseLoading(*element);
    });
}

} // namespace Windows::UI::Xaml::Controls
