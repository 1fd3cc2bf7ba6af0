/*
 * Wraps the headless host: the peers made here report property changes to the journal, while
 * running, web engines, presenter and launcher go straight to the inner host. An element change is
 * pushed in by its peer and becomes text; engine requests are pulled from the watched engine's
 * log. That pull comes before each element entry and before entries are handed out, which keeps
 * both kinds in the order they happened. A test installs the journal before it makes elements,
 * then labels them and names the engine to watch.
 */
#pragma once

#include "HeadlessHost.h"
#include "Velt.Platform.Host.h"
#include "Windows.UI.Xaml.Controls.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velt::Desktop::Views::Testing {

// Writes down, in order, every element property that changed and every navigation the web view
// was asked for, so that a test can assert the order in which values reach the elements. It runs
// the headless host with peers of its own; everything else is the headless host's.
class ElementJournal final : public Velt::Platform::IHost,
                             public std::enable_shared_from_this<ElementJournal> {
public:
    static std::shared_ptr<ElementJournal>
    Install(std::shared_ptr<Velt::Platform::Headless::HeadlessHost> inner) {
        // The private constructor is out of reach for make_shared. A shared_ptr has to own the
        // journal before the first CreatePeer, because weak_from_this yields an empty pointer
        // until then.
        auto journal = std::shared_ptr<ElementJournal>(new ElementJournal(std::move(inner)));
        Velt::Platform::SetHost(journal);
        return journal;
    }

    // Names an element in the entries; unnamed elements are left out.
    void Label(Windows::UI::Xaml::UIElement const& element, std::string label) {
        // The key is the bare address and keeps nothing alive, so a label is good only while its
        // element lives. Labelling the same element again replaces the label.
        _labels[&element] = std::move(label);
    }
    // The engine whose requests are interleaved with the element changes.
    void Watch(Velt::Platform::Headless::HeadlessWebEngine const& engine) {
        _engine = &engine;
        // Requests made before this call stay out: with two lines already in the log, the third is
        // the first to become an entry.
        _seen = engine.Log().size();
    }

    // The entries since the last call: "loadingPanel.Visibility=Collapsed",
    // "webView.navigate http://...".
    std::vector<std::string> Take() {
        // Picks up requests made after the last element change, which no later Record has pulled
        // in.
        Sync();
        return std::exchange(_entries, {});
    }

    void Run(std::function<void()> const& start) override { _inner->Run(start); }
    std::unique_ptr<Velt::Platform::IElementPeer>
    CreatePeer(Windows::UI::Xaml::UIElement& element) override {
        return std::make_unique<Peer>(weak_from_this(), element);
    }
    std::unique_ptr<Velt::Platform::IWebEngine>
    CreateWebEngine(Velt::Platform::IWebEngineEvents& events) override {
        return _inner->CreateWebEngine(events);
    }
    Velt::Platform::IWindowPresenter& Presenter() override { return _inner->Presenter(); }
    Velt::Platform::ILauncher& Launcher() override { return _inner->Launcher(); }

private:
    class Peer final : public Velt::Platform::IElementPeer {
    public:
        Peer(std::weak_ptr<ElementJournal> journal, Windows::UI::Xaml::UIElement& element)
            : _journal(std::move(journal)), _element(element) {}
        void PropertyChanged(Velt::Platform::ElementProperty property) override {
            // The peer does not keep the journal alive; once the journal is gone, changes are
            // dropped silently.
            if (auto journal = _journal.lock())
                journal->Record(_element, property);
        }

    private:
        std::weak_ptr<ElementJournal> _journal;
        Windows::UI::Xaml::UIElement& _element;
    };

    explicit ElementJournal(std::shared_ptr<Velt::Platform::Headless::HeadlessHost> inner)
        : _inner(std::move(inner)) {}

    void Sync() {
        if (!_engine)
            return;
        for (auto const& log = _engine->Log(); _seen < log.size(); ++_seen)
            _entries.push_back("webView." + log[_seen]);
    }

    void Record(Windows::UI::Xaml::UIElement const& element,
                Velt::Platform::ElementProperty property) {
        // Must run before the entry is pushed, or a request made earlier than this change would be
        // listed after it.
        Sync();
        auto const label = _labels.find(&element);
        if (label == _labels.end())
            return;
        using Velt::Platform::ElementProperty;
        // The notification tells which property changed but not its value, so the value is read
        // back from the element.
        std::string entry = label->second;
        switch (property) {
        case ElementProperty::Visibility:
            entry += element.Visibility() == Windows::UI::Xaml::Visibility::Visible
                         ? ".Visibility=Visible"
                         : ".Visibility=Collapsed";
            break;
        case ElementProperty::IsEnabled:
            // A cast to a reference throws std::bad_cast when the element is of another kind, so a
            // mismatch cannot pass as a missing entry.
            entry += dynamic_cast<Windows::UI::Xaml::Controls::Control const&>(element).IsEnabled()
                         ? ".IsEnabled=true"
                         : ".IsEnabled=false";
            break;
        case ElementProperty::IsActive:
            entry +=
                dynamic_cast<Windows::UI::Xaml::Controls::ProgressRing const&>(element).IsActive()
                    ? ".IsActive=true"
                    : ".IsActive=false";
            break;
        default:
            return;
        }
        _entries.push_back(std::move(entry));
    }

    std::shared_ptr<Velt::Platform::Headless::HeadlessHost> _inner;
    std::map<Windows::UI::Xaml::UIElement const*, std::string> _labels;
    Velt::Platform::Headless::HeadlessWebEngine const* _engine = nullptr;
    std::size_t _seen = 0;
    std::vector<std::string> _entries;
};

} // namespace Velt::Desktop::Views::Testing
