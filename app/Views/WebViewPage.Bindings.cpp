/*
 * Carries values from page properties to the elements that show them, through one table of named
 * bindings. SetDataRoot() and Connect() store weak references to the page and its elements; the
 * Loading event then runs Initialize(), which subscribes the listener and applies the whole table.
 * After that, a change notification looks its property name up in the same table and applies that
 * row with a value read from the sender. Both routes end in a setter that throws when its element
 * is missing, so the elements must be connected before the first update.
 */
#include "Views/WebViewPage.Bindings.h"

namespace Velt::Desktop::Views {

using Windows::Foundation::as;
using Windows::Foundation::box;
using Windows::Foundation::IInspectable;
using Windows::Foundation::NullReferenceException;
using Windows::Foundation::Uri;
using Windows::UI::Xaml::UIElement;
using Windows::UI::Xaml::Controls::Button;
using Windows::UI::Xaml::Controls::Control;
using Windows::UI::Xaml::Controls::ProgressRing;
using Windows::UI::Xaml::Controls::StackPanel;
using Windows::UI::Xaml::Controls::WebView;
using Windows::UI::Xaml::Data::PropertyChangedEventArgs;
using Windows::UI::Xaml::Data::PropertyChangedEventHandler;

namespace {

// Callers pass the result of lock(), which is null both for an element that was never connected
// and for one already destroyed. Either case becomes an exception here instead of a call through a
// null pointer.
template <class T> void RequireTarget(std::shared_ptr<T> const& obj) {
    if (!obj)
        throw NullReferenceException();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Setters

void WebViewPage::XamlBindingSetters::Set_Windows_UI_Xaml_Controls_WebView_Source(
    std::shared_ptr<WebView> const& obj, std::shared_ptr<Uri> value,
    std::string const& targetNullValue) {
    RequireTarget(obj);
    // Update_Source() passes an empty text, so a null address coming from the bindings skips this
    // conversion.
    if (!value && !targetNullValue.empty())
        value = as<Uri>(Windows::UI::Xaml::Markup::XamlBindingHelper::ConvertValue(
            Windows::Foundation::TypeOf<Uri>(), box(targetNullValue)));
    obj->Source(value);
}

void WebViewPage::XamlBindingSetters::Set_Windows_UI_Xaml_UIElement_Visibility(
    std::shared_ptr<UIElement> const& obj, Windows::UI::Xaml::Visibility value) {
    RequireTarget(obj);
    obj->Visibility(value);
}

void WebViewPage::XamlBindingSetters::Set_Windows_UI_Xaml_Controls_Control_IsEnabled(
    std::shared_ptr<Control> const& obj, bool value) {
    RequireTarget(obj);
    obj->IsEnabled(value);
}

void WebViewPage::XamlBindingSetters::Set_Windows_UI_Xaml_Controls_ProgressRing_IsActive(
    std::shared_ptr<ProgressRing> const& obj, bool value) {
    RequireTarget(obj);
    obj->IsActive(value);
}

// ---------------------------------------------------------------------------------------------
// Listener

WebViewPage::WebViewPage_obj1_BindingsTracking::WebViewPage_obj1_BindingsTracking(
    std::weak_ptr<WebViewPage_obj1_Bindings> obj)
    : weakRefToBindingObj(std::move(obj)) {}

std::shared_ptr<WebViewPage::WebViewPage_obj1_Bindings>
WebViewPage::WebViewPage_obj1_BindingsTracking::TryGetBindingObject() {
    if (!weakRefToBindingObj)
        return nullptr;
    if (auto bindings = weakRefToBindingObj->lock())
        return bindings;
    // Cleared before the release, because ReleaseAllListeners() comes back into this method
    // through UpdateChildListeners_(). The nested call then finds the optional empty and returns
    // null; with the expired reference still in place, the methods would call each other without
    // end.
    weakRefToBindingObj.reset();
    ReleaseAllListeners();
    return nullptr;
}

void WebViewPage::WebViewPage_obj1_BindingsTracking::ReleaseAllListeners() {
    UpdateChildListeners_(nullptr);
}

PropertyChangedEventHandler WebViewPage::WebViewPage_obj1_BindingsTracking::Handler() {
    // Over a shared reference: the page's handler list is what keeps a listening listener alive.
    return PropertyChangedEventHandler(Windows::Foundation::get_self(this),
                                       &WebViewPage_obj1_BindingsTracking::PropertyChanged_);
}

void WebViewPage::WebViewPage_obj1_BindingsTracking::UpdateChildListeners_(
    std::shared_ptr<WebViewPage> const& obj) {
    auto const bindings = TryGetBindingObject();
    if (!bindings)
        return;
    // The old root must be read before it is replaced below, since that page holds the
    // subscription. Handler() builds a new delegate on each call, so the removal depends on two
    // delegates over the same listener and method comparing equal. Removing first also keeps a
    // second call with the same page from subscribing twice.
    if (auto const root = bindings->dataRoot.lock())
        root->remove_PropertyChanged(Handler());
    // A null page leaves dataRoot as it was, so an Initialize() after StopTracking() can still
    // find the page and subscribe again.
    if (obj) {
        bindings->dataRoot = obj;
        obj->add_PropertyChanged(Handler());
    }
}

void WebViewPage::WebViewPage_obj1_BindingsTracking::PropertyChanged_(
    std::shared_ptr<IInspectable> const& sender,
    std::shared_ptr<PropertyChangedEventArgs> const& e) {
    // This shared reference also keeps the bindings alive until the change has been applied.
    auto const bindings = TryGetBindingObject();
    if (!bindings)
        return;
    if (!e)
        throw NullReferenceException();
    auto const& propName = e->PropertyName();
    // The values come from the sender now; a sender that is not a page has none to give.
    auto const obj = Windows::Foundation::try_as<WebViewPage>(sender);
    // By the convention of PropertyChanged, an empty name means that all properties may have
    // changed, so every row is applied again.
    if (propName.empty()) {
        if (obj)
            for (auto const& binding : WebViewPage_obj1_Bindings::Table)
                binding.apply(*bindings, *obj, WebViewPage_obj1_Bindings::DATA_CHANGED);
        return;
    }
    // A name without a row runs through the loop with no effect. The page raises one such name,
    // "IsShowingFailedMessage", whose visible result arrives separately as
    // "FailedMesageVisibility".
    for (auto const& binding : WebViewPage_obj1_Bindings::Table) {
        if (propName == binding.name) {
            if (obj)
                binding.apply(*bindings, *obj, WebViewPage_obj1_Bindings::DATA_CHANGED);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Bindings

// In the order a full update applies them. Each reads its value from the page just before it is
// applied, so back and forward are read after the web view has been given its address.
WebViewPage::WebViewPage_obj1_Bindings::Binding const
    WebViewPage::WebViewPage_obj1_Bindings::Table[6] = {
        {"Source", [](WebViewPage_obj1_Bindings& b, WebViewPage const& page,
                      std::int32_t phase) { b.Update_Source(page.Source(), phase); }},
        {"IsLoadingVisibility",
         [](WebViewPage_obj1_Bindings& b, WebViewPage const& page, std::int32_t phase) {
             b.Update_IsLoadingVisibility(page.IsLoadingVisibility(), phase);
         }},
        {"FailedMesageVisibility",
         [](WebViewPage_obj1_Bindings& b, WebViewPage const& page, std::int32_t phase) {
             // The row's name is compared letter for letter with the one the page raises, so its
             // spelling can only change in both places together. Otherwise full updates would
             // still work, but single changes would no longer reach the element.
             b.Update_FailedMesageVisibility(page.FailedMesageVisibility(), phase);
         }},
        {"IsBackEnabled",
         [](WebViewPage_obj1_Bindings& b, WebViewPage const& page, std::int32_t phase) {
             // No field stands behind this value: the page asks its web view at each read and
             // gives false while it has none.
             b.Update_IsBackEnabled(page.IsBackEnabled(), phase);
         }},
        {"IsForwardEnabled",
         [](WebViewPage_obj1_Bindings& b, WebViewPage const& page, std::int32_t phase) {
             b.Update_IsForwardEnabled(page.IsForwardEnabled(), phase);
         }},
        {"IsLoading", [](WebViewPage_obj1_Bindings& b, WebViewPage const& page,
                         std::int32_t phase) { b.Update_IsLoading(page.IsLoading(), phase); }},
};

WebViewPage::WebViewPage_obj1_Bindings::WebViewPage_obj1_Bindings() = default;

// The mask is 0xC0000001. Phase 1 gives 1 and passes, NOT_PHASED keeps its top bit and passes,
// while phase 2 gives 0 and is refused.
bool WebViewPage::WebViewPage_obj1_Bindings::InPhase(std::int32_t phase) {
    // Bit 0 is the one phase all six bindings belong to; a full update and a notified change
    // always pass.
    return (phase & (NOT_PHASED | DATA_CHANGED | 1)) != 0;
}

WebViewPage::WebViewPage_obj1_BindingsTracking& WebViewPage::WebViewPage_obj1_Bindings::Tracking() {
    // Only final_construct() sets the listener, so bindings created without it fail here on their
    // first SetDataRoot(), Update_() or StopTracking().
    if (!bindingsTracking)
        throw NullReferenceException();
    return *bindingsTracking;
}

void WebViewPage::WebViewPage_obj1_Bindings::final_construct() {
    bindingsTracking = Windows::Foundation::make<WebViewPage_obj1_BindingsTracking>(
        std::weak_ptr<WebViewPage_obj1_Bindings>(Windows::Foundation::get_self(this)));
}

void WebViewPage::WebViewPage_obj1_Bindings::Connect(std::int32_t connectionId,
                                                     std::shared_ptr<IInspectable> const& target) {
    // Cast before storing, so that an element of the wrong kind leaves the field as it was.
    switch (connectionId) {
    case 10:
        obj10 = as<WebView>(target);
        break;
    case 11:
        obj11 = as<StackPanel>(target);
        break;
    case 12:
        obj12 = as<StackPanel>(target);
        break;
    case 15:
        obj15 = as<Button>(target);
        break;
    case 16:
        obj16 = as<Button>(target);
        break;
    case 18:
        obj18 = as<ProgressRing>(target);
        break;
    // Ids without a bound property are ignored, such as 13, 14 and 17, for which the page's own
    // Connect() adds click handlers.
    default:
        break;
    }
}

std::shared_ptr<IInspectable> WebViewPage::WebViewPage_obj1_Bindings::SetDataRoot(
    std::shared_ptr<IInspectable> const& newDataRoot) {
    // Has to come before the new root is stored, while dataRoot still leads to the page listened
    // to. Subscribing to the new page waits for the next Update_().
    Tracking().ReleaseAllListeners();
    if (!newDataRoot)
        return box(false);
    dataRoot = as<WebViewPage>(newDataRoot);
    return box(true);
}

void WebViewPage::WebViewPage_obj1_Bindings::Loading(
    std::shared_ptr<Windows::UI::Xaml::FrameworkElement> const&,
    std::shared_ptr<IInspectable> const&) {
    Initialize();
}

void WebViewPage::WebViewPage_obj1_Bindings::Initialize() {
    // Makes a repeated Loading event harmless; only StopTracking() lets a full update through here
    // again.
    if (initialized)
        return;
    Update_(dataRoot.lock(), NOT_PHASED);
    // Set last, so that an update that throws, for example on a missing element, leaves the flag
    // down and the next Loading tries again.
    initialized = true;
}

// Applies everything whatever the flag says, and counts as the first update: a Loading event that
// follows does nothing.
void WebViewPage::WebViewPage_obj1_Bindings::Update() {
    Update_(dataRoot.lock(), NOT_PHASED);
    initialized = true;
}

// The elements keep the values they last received; only later changes stop arriving.
void WebViewPage::WebViewPage_obj1_Bindings::StopTracking() {
    Tracking().ReleaseAllListeners();
    initialized = false;
}

void WebViewPage::WebViewPage_obj1_Bindings::DisconnectUnloadedObject(std::int32_t) {
    throw Windows::Foundation::ArgumentException("No unloadable elements to disconnect.");
}

void WebViewPage::WebViewPage_obj1_Bindings::Update_(std::shared_ptr<WebViewPage> const& obj,
                                                     std::int32_t phase) {
    // Moving the subscription comes first, also when nothing is applied after it.
    Tracking().UpdateChildListeners_(obj);
    if (!obj)
        return;
    if (!InPhase(phase))
        return;
    // The listener is already subscribed at this point, so a property that changes while the rows
    // are being applied is announced to it and not missed.
    for (auto const& binding : Table)
        binding.apply(*this, *obj, phase);
}

void WebViewPage::WebViewPage_obj1_Bindings::Update_Source(std::shared_ptr<Uri> const& obj,
                                                           std::int32_t phase) {
    // The phase is tested here as well as in Update_(), because PropertyChanged_() reaches this
    // method straight from the table. The temporary that lock() returns holds the web view for the
    // length of the call.
    if (InPhase(phase))
        XamlBindingSetters::Set_Windows_UI_Xaml_Controls_WebView_Source(obj10.lock(), obj, {});
}

void WebViewPage::WebViewPage_obj1_Bindings::Update_IsLoadingVisibility(
    Windows::UI::Xaml::Visibility obj, std::int32_t phase) {
    if (InPhase(phase))
        XamlBindingSetters::Set_Windows_UI_Xaml_UIElement_Visibility(obj11.lock(), obj);
}

void WebViewPage::WebViewPage_obj1_Bindings::Update_FailedMesageVisibility(
    Windows::UI::Xaml::Visibility obj, std::int32_t phase) {
    if (InPhase(phase))
        XamlBindingSetters::Set_Windows_UI_Xaml_UIElement_Visibility(obj12.lock(), obj);
}

void WebViewPage::WebViewPage_obj1_Bindings::Update_IsBackEnabled(bool obj, std::int32_t phase) {
    if (InPhase(phase))
        XamlBindingSetters::Set_Windows_UI_Xaml_Controls_Control_IsEnabled(obj15.lock(), obj);
}

void WebViewPage::WebViewPage_obj1_Bindings::Update_IsForwardEnabled(bool obj, std::int32_t phase) {
    if (InPhase(phase))
        XamlBindingSetters::Set_Windows_UI_Xaml_Controls_Control_IsEnabled(obj16.lock(), obj);
}

void WebViewPage::WebViewPage_obj1_Bindings::Update_IsLoading(bool obj, std::int32_t phase) {
    // The ring follows IsLoading and not IsLoadingVisibility, so a visibility written directly to
    // the page shows or hides the panel without starting or stopping the ring.
    if (InPhase(phase))
        XamlBindingSetters::Set_Windows_UI_Xaml_Controls_ProgressRing_IsActive(obj18.lock(), obj);
}

} // namespace Velt::Desktop::Views
