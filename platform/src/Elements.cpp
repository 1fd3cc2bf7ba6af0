/*
 * Implements the state changes of elements and how they reach the host's peer. A setter returns
 * early if the value is unchanged, stores it, and only then notifies, since the peer reads the new
 * value back from the element. Events are raised with the element itself as sender.
 */
#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.Controls.h"
#include "Windows.UI.Xaml.h"

namespace Windows::UI::Xaml {

using Velt::Platform::ElementProperty;

// Defined here because destroying the peer's unique_ptr needs the complete IElementPeer, which the
// header only declares.
UIElement::UIElement() = default;
UIElement::~UIElement() = default;

void UIElement::final_construct() {
    // A class that adds its own final_construct calls this one first; make<T>() runs only the
    // most derived one, so a second call is a no-op rather than a second peer.
    if (_constructed)
        return;
    _constructed = true;
    // Without a host the element has no peer, and NotifyPeer then does nothing.
    if (auto host = Velt::Platform::CurrentHostOrNull())
        _peer = host->CreatePeer(*this);
}

void UIElement::Visibility(Xaml::Visibility value) {
    if (_visibility == value)
        return;
    _visibility = value;
    NotifyPeer(ElementProperty::Visibility);
}

void UIElement::NotifyPeer(ElementProperty property) {
    if (_peer)
        _peer->PropertyChanged(property);
}

void FrameworkElement::RaiseLoading() {
    if (!_loading)
        return;
    // Keeps the element alive while handlers run. The sender is null if no shared_ptr owns the
    // element.
    auto self = std::dynamic_pointer_cast<FrameworkElement>(weak_from_this().lock());
    _loading(self, std::shared_ptr<IInspectable>());
}

} // namespace Windows::UI::Xaml

namespace Windows::UI::Xaml::Controls {

using Velt::Platform::ElementProperty;

void Control::IsEnabled(bool value) {
    if (_isEnabled == value)
        return;
    _isEnabled = value;
    NotifyPeer(ElementProperty::IsEnabled);
}

void ContentControl::Content(std::shared_ptr<IInspectable> value) {
    // Compares object identity, so a newly boxed string counts as a change even if its text is the
    // same.
    if (_content == value)
        return;
    _content = std::move(value);
    NotifyPeer(ElementProperty::Content);
    OnContentChanged();
}

void ContentControl::VisitChildren(ChildVisitor const& visit) const {
    // Boxed text is content but not an element, so a tree walk passes over it.
    if (auto element = std::dynamic_pointer_cast<UIElement>(_content))
        visit(element);
}

void UserControl::VisitChildren(ChildVisitor const& visit) const {
    if (_content)
        visit(_content);
}

void UserControl::Content(std::shared_ptr<UIElement> value) {
    if (_content == value)
        return;
    _content = std::move(value);
    NotifyPeer(ElementProperty::Content);
}

void TextBlock::Text(std::string value) {
    if (_text == value)
        return;
    _text = std::move(value);
    NotifyPeer(ElementProperty::Text);
}

void ProgressRing::IsActive(bool value) {
    if (_isActive == value)
        return;
    _isActive = value;
    NotifyPeer(ElementProperty::IsActive);
}

namespace Primitives {
void ButtonBase::RaiseClick() {
    // A disabled button drops the click before an event object is made.
    if (!IsEnabled())
        return;
    auto self = weak_from_this().lock();
    _click(self, Windows::Foundation::make<RoutedEventArgs>(self));
}
} // namespace Primitives

} // namespace Windows::UI::Xaml::Controls
