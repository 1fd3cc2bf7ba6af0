#include "TextBlockPeer.h"

namespace Velt::Platform::Desktop {

namespace {
// Wide enough for a sentence, narrow enough to stay readable in the middle of a large window.
constexpr int MaxWidthChars = 60;
} // namespace

TextBlockPeer::TextBlockPeer(Windows::UI::Xaml::Controls::TextBlock& text)
    : WidgetPeer(text, gtk_label_new(text.Text().c_str())), _text(text) {
    auto* label = GTK_LABEL(Widget());
    gtk_label_set_wrap(label, true);
    gtk_label_set_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(label, MaxWidthChars);
    gtk_label_set_justify(label, GTK_JUSTIFY_CENTER);
}

void TextBlockPeer::OnPropertyChanged(ElementProperty property) {
    if (property == ElementProperty::Text)
        gtk_label_set_text(GTK_LABEL(Widget()), _text.Text().c_str());
}

} // namespace Velt::Platform::Desktop
