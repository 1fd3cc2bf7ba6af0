#pragma once

// The page's compiled bindings: six one-way bindings from page properties to element properties,
// applied in full when the page starts loading and one at a time as the page announces changes.

#include "Views/WebViewPage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Velt::Desktop::Views {

// Typed stores into element properties; no member is looked up by name.
struct WebViewPage::XamlBindingSetters {
    XamlBindingSetters() = delete;

    // A null address with a target-null text stores that text converted to an address; an empty
    // text means there is none, and the null address is stored as it is.
    static void Set_Windows_UI_Xaml_Controls_WebView_Source(
        std::shared_ptr<Windows::UI::Xaml::Controls::WebView> const& obj,
        std::shared_ptr<Windows::Foundation::Uri> value, std::string const& targetNullValue);
    static void Set_Windows_UI_Xaml_UIElement_Visibility(
        std::shared_ptr<Windows::UI::Xaml::UIElement> const& obj,
        Windows::UI::Xaml::Visibility value);
    static void Set_Windows_UI_Xaml_Controls_Control_IsEnabled(
        std::shared_ptr<Windows::UI::Xaml::Controls::Control> const& obj, bool value);
    static void Set_Windows_UI_Xaml_Controls_ProgressRing_IsActive(
        std::shared_ptr<Windows::UI::Xaml::Controls::ProgressRing> const& obj, bool value);
};

struct WebViewPage::IWebViewPage_Bindings : virtual Windows::Foundation::IInspectable {
    virtual void Initialize() = 0;
    virtual void Update() = 0;
    virtual void StopTracking() = 0;
    virtual void DisconnectUnloadedObject(std::int32_t connectionId) = 0;
};

// Listens to the page's PropertyChanged for the bindings. The page's handler list holds the
// listener, and the listener holds the bindings only weakly, so listening keeps nothing alive.
class WebViewPage::WebViewPage_obj1_BindingsTracking final
    : public Windows::Foundation::IInspectable {
public:
    explicit WebViewPage_obj1_BindingsTracking(std::weak_ptr<WebViewPage_obj1_Bindings> obj);

    // The bindings, or null once they are gone.
    std::shared_ptr<WebViewPage_obj1_Bindings> TryGetBindingObject();
    void ReleaseAllListeners();
    // Moves the one subscription from the bindings' current data root to `obj`; null only
    // ends it.
    void UpdateChildListeners_(std::shared_ptr<WebViewPage> const& obj);
    void
    PropertyChanged_(std::shared_ptr<Windows::Foundation::IInspectable> const& sender,
                     std::shared_ptr<Windows::UI::Xaml::Data::PropertyChangedEventArgs> const& e);

private:
    friend struct WebViewPageTestAccess;

    Windows::UI::Xaml::Data::PropertyChangedEventHandler Handler();

    // Empty once the bindings were found gone; never set again after that.
    std::optional<std::weak_ptr<WebViewPage_obj1_Bindings>> weakRefToBindingObj;
};

class WebViewPage::WebViewPage_obj1_Bindings final
    : public Windows::UI::Xaml::Markup::IComponentConnector,
      public WebViewPage::IWebViewPage_Bindings {
public:
    // The phase of a full update, and of one that a change notification drives.
    static constexpr std::int32_t NOT_PHASED = static_cast<std::int32_t>(0x80000000u);
    static constexpr std::int32_t DATA_CHANGED = 0x40000000;

    WebViewPage_obj1_Bindings();
    // Makes the listener, which needs the bindings as a shared object; make<T>() runs it.
    void final_construct();

    void Connect(std::int32_t connectionId,
                 std::shared_ptr<Windows::Foundation::IInspectable> const& target) override;
    // True when a data root was stored; a boxed Boolean.
    std::shared_ptr<Windows::Foundation::IInspectable>
    SetDataRoot(std::shared_ptr<Windows::Foundation::IInspectable> const& newDataRoot);
    void Loading(std::shared_ptr<Windows::UI::Xaml::FrameworkElement> const& src,
                 std::shared_ptr<Windows::Foundation::IInspectable> const& data);

    void Initialize() override;
    void Update() override;
    void StopTracking() override;
    void DisconnectUnloadedObject(std::int32_t connectionId) override;

private:
    friend class WebViewPage_obj1_BindingsTracking;
    friend struct WebViewPageTestAccess;

    // One row of the binding table: its name in change notifications and how it reads its value
    // from the page and applies it.
    struct Binding {
        char const* name;
        void (*apply)(WebViewPage_obj1_Bindings& bindings, WebViewPage const& page,
                      std::int32_t phase);
    };
    static Binding const Table[6];

    static bool InPhase(std::int32_t phase);
    // The listener, which final_construct() made.
    WebViewPage_obj1_BindingsTracking& Tracking();

    void Update_(std::shared_ptr<WebViewPage> const& obj, std::int32_t phase);
    void Update_Source(std::shared_ptr<Windows::Foundation::Uri> const& obj, std::int32_t phase);
    void Update_IsLoadingVisibility(Windows::UI::Xaml::Visibility obj, std::int32_t phase);
    void Update_FailedMesageVisibility(Windows::UI::Xaml::Visibility obj, std::int32_t phase);
    void Update_IsBackEnabled(bool obj, std::int32_t phase);
    void Update_IsForwardEnabled(bool obj, std::int32_t phase);
    void Update_IsLoading(bool obj, std::int32_t phase);

    // The page owns these bindings and the elements; weak references keep the bindings from
    // holding either alive.
    std::weak_ptr<WebViewPage> dataRoot;
    bool initialized = false;
    std::weak_ptr<Windows::UI::Xaml::Controls::WebView> obj10;
    std::weak_ptr<Windows::UI::Xaml::Controls::StackPanel> obj11;
    std::weak_ptr<Windows::UI::Xaml::Controls::StackPanel> obj12;
    std::weak_ptr<Windows::UI::Xaml::Controls::Button> obj15;
    std::weak_ptr<Windows::UI::Xaml::Controls::Button> obj16;
    std::weak_ptr<Windows::UI::Xaml::Controls::ProgressRing> obj18;
    std::shared_ptr<WebViewPage_obj1_BindingsTracking> bindingsTracking;
};

} // namespace Velt::Desktop::Views
