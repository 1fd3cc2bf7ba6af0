/*
 * Gives a test a running application whose XAML type lookups are answered from a table the test
 * fills itself. Registering a type stores a record that pairs its name with a factory, and the two
 * lookups, by type and by name, hand that same record out, so activating it builds a new instance.
 * Launches and activations are written as text to a list that the test can read afterwards, and a
 * launch can also run a callback set by the test.
 */
#pragma once

// The tests' and the benchmarks' stand-in for an application.

#include "Windows.ApplicationModel.Activation.h"
#include "Windows.UI.Xaml.Markup.h"
#include "Windows.UI.Xaml.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// A type record that knows its name and how to make an instance, and nothing else.
class FakeXamlType final : public Windows::UI::Xaml::Markup::IXamlType {
public:
    using IInspectable = Windows::Foundation::IInspectable;
    using IXamlMember = Windows::UI::Xaml::Markup::IXamlMember;

    FakeXamlType(std::string name, Windows::Foundation::TypeName type,
                 std::function<std::shared_ptr<IInspectable>()> activate)
        : _name(std::move(name)), _type(type), _activate(std::move(activate)) {}

    std::string FullName() override { return _name; }
    Windows::Foundation::TypeName UnderlyingType() override { return _type; }
    std::shared_ptr<IInspectable> ActivateInstance() override { return _activate(); }

    // Apart from the name, the underlying type, activation and constructibility, a query throws
    // instead of returning a default, so a test that comes to depend on one stops there and does
    // not carry on with an invented answer.
    std::shared_ptr<IXamlType> BaseType() override { throw Unknown(); }
    std::shared_ptr<IXamlMember> ContentProperty() override { throw Unknown(); }
    bool IsArray() override { throw Unknown(); }
    bool IsCollection() override { throw Unknown(); }
    // True because a record is made with a factory for ActivateInstance() to call.
    bool IsConstructible() override { return true; }
    bool IsDictionary() override { throw Unknown(); }
    bool IsMarkupExtension() override { throw Unknown(); }
    bool IsBindable() override { throw Unknown(); }
    std::shared_ptr<IXamlType> ItemType() override { throw Unknown(); }
    std::shared_ptr<IXamlType> KeyType() override { throw Unknown(); }
    std::shared_ptr<IInspectable> CreateFromString(std::string const&) override { throw Unknown(); }
    std::shared_ptr<IXamlMember> GetMember(std::string const&) override { throw Unknown(); }
    void AddToVector(std::shared_ptr<IInspectable> const&,
                     std::shared_ptr<IInspectable> const&) override {
        throw Unknown();
    }
    void AddToMap(std::shared_ptr<IInspectable> const&, std::shared_ptr<IInspectable> const&,
                  std::shared_ptr<IInspectable> const&) override {
        throw Unknown();
    }
    void RunInitializer() override { throw Unknown(); }

private:
    // Returns the exception for the caller to throw: with the throw in each body, the overrides
    // that return a value need no dummy return.
    static Windows::Foundation::NotImplementedException Unknown() {
        return Windows::Foundation::NotImplementedException();
    }
    std::string _name;
    Windows::Foundation::TypeName _type;
    std::function<std::shared_ptr<IInspectable>()> _activate;
};

// The running application of a test (made through make<>() so that it becomes Current): its own
// metadata provider for the types the test registers, which it can construct, and a record of
// the launches and activations it receives.
class TestApplication final : public Windows::UI::Xaml::Application,
                              public Windows::UI::Xaml::Markup::IXamlMetadataProvider {
public:
    // T must be constructible by make<T>() without arguments. Registering the same T again
    // replaces its record, name included, while a record already handed out lives on with its
    // holder.
    template <class T> void Register(std::string name) {
        _types.insert_or_assign(
            Windows::Foundation::TypeOf<T>(),
            std::make_shared<FakeXamlType>(std::move(name), Windows::Foundation::TypeOf<T>(),
                                           [] { return Windows::Foundation::make<T>(); }));
    }

    // An unregistered type gives null, not an exception.
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlType(Windows::Foundation::TypeName type) override {
        auto it = _types.find(type);
        return it == _types.end() ? nullptr : it->second;
    }
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlType(std::string const& fullName) override {
        // The map is keyed by type, so a name needs a scan. If two types share a name, the one
        // first in key order is returned, whichever was registered first.
        for (auto const& [type, record] : _types)
            if (record->FullName() == fullName)
                return record;
        return nullptr;
    }
    std::vector<Windows::UI::Xaml::Markup::XmlnsDefinition> GetXmlnsDefinitions() override {
        return {};
    }

    std::vector<std::string> received;
    // May stay empty, in which case a launch is only recorded.
    std::function<void()> onLaunched;

protected:
    void OnLaunched(
        std::shared_ptr<Windows::ApplicationModel::Activation::LaunchActivatedEventArgs> const&
            args) override {
        // Recorded before the callback runs, so the callback already finds its own launch in the
        // list. Arguments of "a" with prelaunch give "launched 'a' prelaunch"; empty arguments
        // without it give "launched ''".
        received.push_back("launched '" + args->Arguments() + "'" +
                           (args->PrelaunchActivated() ? " prelaunch" : ""));
        if (onLaunched)
            onLaunched();
    }
    void OnActivated(
        std::shared_ptr<Windows::ApplicationModel::Activation::IActivatedEventArgs> const& args)
        override {
        // The kind is written as its enum number, so a kind with value 4 reads "activated 4".
        received.push_back("activated " + std::to_string(static_cast<int>(args->Kind())));
    }

private:
    std::map<Windows::Foundation::TypeName, std::shared_ptr<FakeXamlType>> _types;
};

} // namespace TestSupport
