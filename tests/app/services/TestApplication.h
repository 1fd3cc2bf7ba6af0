/*
 * Gives shell tests a running application whose type lookup can resolve and build a small, fixed
 * set of pages. Create fills one map, keyed by page type, before it hands the application out, and
 * both GetXamlType overloads read that map afterwards. A caller goes from a type or a name to a
 * record, and from the record to a new page through ActivateInstance. A page that was not
 * registered gives a null record, not an error.
 */
#pragma once

#include "app/services/TestPages.h"

#include "Windows.UI.Xaml.Markup.h"
#include "Windows.UI.Xaml.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ShellTests {

// The running application of a shell test: its metadata provider knows the test pages (all but
// UnknownPage) by type and by name, and can construct them.
class TestApplication final : public Windows::UI::Xaml::Application,
                              public Windows::UI::Xaml::Markup::IXamlMetadataProvider {
public:
    // Made through make<>() so that it becomes the running application.
    static std::shared_ptr<TestApplication> Create() {
        // The pages are registered after make<>() has returned, so a lookup made during
        // construction would find none of them.
        auto app = Windows::Foundation::make<TestApplication>();
        app->Register<FirstPage>("ShellTests.FirstPage");
        app->Register<SecondPage>("ShellTests.SecondPage");
        // The map matches a type exactly, so the derived page needs an entry of its own; the one
        // for FirstPage does not answer for it.
        app->Register<DerivedFirstPage>("ShellTests.DerivedFirstPage");
        // Registering this page constructs nothing. Its constructor throws only when
        // ActivateInstance runs the stored function.
        app->Register<FailingPage>("ShellTests.FailingPage");
        return app;
    }

    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlType(Windows::Foundation::TypeName type) override {
        auto it = _byType.find(type);
        return it == _byType.end() ? nullptr : it->second;
    }
    std::shared_ptr<Windows::UI::Xaml::Markup::IXamlType>
    GetXamlType(std::string const& fullName) override {
        // Names are not a key of the map, so the records are compared one by one, letter case
        // included. If two records had the same name, the first in the map's order of types would
        // win.
        for (auto const& [type, xamlType] : _byType)
            if (xamlType->FullName() == fullName)
                return xamlType;
        return nullptr;
    }
    std::vector<Windows::UI::Xaml::Markup::XmlnsDefinition> GetXmlnsDefinitions() override {
        return {};
    }

private:
    // Describes a page as a plain constructible type: it has no base type, members or collection
    // behaviour to report, even for DerivedFirstPage.
    class PageType final : public Windows::UI::Xaml::Markup::IXamlType {
    public:
        PageType(Windows::Foundation::TypeName type, std::string name,
                 std::function<std::shared_ptr<Windows::Foundation::IInspectable>()> activate)
            : _type(type), _name(std::move(name)), _activate(std::move(activate)) {}

        std::shared_ptr<IXamlType> BaseType() override { return nullptr; }
        std::shared_ptr<Windows::UI::Xaml::Markup::IXamlMember> ContentProperty() override {
            return nullptr;
        }
        std::string FullName() override { return _name; }
        bool IsArray() override { return false; }
        bool IsCollection() override { return false; }
        bool IsConstructible() override { return true; }
        bool IsDictionary() override { return false; }
        bool IsMarkupExtension() override { return false; }
        bool IsBindable() override { return false; }
        std::shared_ptr<IXamlType> ItemType() override { return nullptr; }
        std::shared_ptr<IXamlType> KeyType() override { return nullptr; }
        Windows::Foundation::TypeName UnderlyingType() override { return _type; }
        std::shared_ptr<Windows::Foundation::IInspectable> ActivateInstance() override {
            return _activate();
        }
        std::shared_ptr<Windows::Foundation::IInspectable>
        CreateFromString(std::string const&) override {
            // Throws rather than returning null, so a caller that takes this path gets an error
            // and not a missing value.
            throw Windows::Foundation::NotImplementedException();
        }
        std::shared_ptr<Windows::UI::Xaml::Markup::IXamlMember>
        GetMember(std::string const&) override {
            return nullptr;
        }
        void AddToVector(std::shared_ptr<Windows::Foundation::IInspectable> const&,
                         std::shared_ptr<Windows::Foundation::IInspectable> const&) override {
            throw Windows::Foundation::NotImplementedException();
        }
        void AddToMap(std::shared_ptr<Windows::Foundation::IInspectable> const&,
                      std::shared_ptr<Windows::Foundation::IInspectable> const&,
                      std::shared_ptr<Windows::Foundation::IInspectable> const&) override {
            throw Windows::Foundation::NotImplementedException();
        }
        void RunInitializer() override {}

    private:
        Windows::Foundation::TypeName _type;
        std::string _name;
        // Erases the page type, so that one record class serves all registered pages.
        std::function<std::shared_ptr<Windows::Foundation::IInspectable>()> _activate;
    };

    // The lambda captures nothing and fixes Page at compile time, so each activation makes a new
    // page. emplace keeps an entry that is already there: registering a type twice would leave the
    // first name in place.
    template <class Page> void Register(std::string name) {
        auto type = Windows::Foundation::TypeOf<Page>();
        _byType.emplace(type, std::make_shared<PageType>(type, std::move(name), [] {
                            return Windows::Foundation::make<Page>();
                        }));
    }

    std::map<Windows::Foundation::TypeName, std::shared_ptr<PageType>> _byType;
};

} // namespace ShellTests
