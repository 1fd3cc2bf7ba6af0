#pragma once

// An element that shows one piece of content filling its room: a Frame (the page it shows), a
// Page or other UserControl (its root element), or a plain ContentControl. The content is an
// element, shown by its own widget, or a text.

#include "WidgetPeer.h"

#include <memory>

namespace Velt::Platform::Desktop {

class ContentPeer final : public WidgetPeer {
public:
    explicit ContentPeer(Windows::UI::Xaml::UIElement& element);
    ~ContentPeer() override;

    bool Fills() const override { return true; }

protected:
    void OnPropertyChanged(ElementProperty property) override;

private:
    void ShowContent();
    std::shared_ptr<Windows::Foundation::IInspectable> Content() const;

    GRef<GtkWidget> _shown;
};

} // namespace Velt::Platform::Desktop
