#include "Windows.Foundation.h"

#include <gtest/gtest.h>

using namespace Windows::Foundation;

TEST(UriTest, EqualityFollowsTheNormalizedAddress) {
    struct Case {
        char const* a;
        char const* b;
        bool equal;
    };
    Case const cases[] = {
        {"http://site.example/", "http://site.example/", true},
        {"HTTP://Site.Example/", "http://site.example/", true},
        {"http://site.example", "http://site.example/", true},
        {"http://site.example/a/./b/../c", "http://site.example/a/c", true},
        {"http://site.example/%7euser", "http://site.example/~user", true},
        {"http://site.example/Path", "http://site.example/path", false},
        {"http://site.example/", "https://site.example/", false},
        {"http://site.example/", "http://site.example:8080/", false},
        {"http://site.example/?q=1", "http://site.example/?q=2", false},
        {"http://site.example/#top", "http://site.example/", false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(Uri(c.a) == Uri(c.b), c.equal) << c.a << " vs " << c.b;
    }
}

TEST(UriTest, PartsOfAnAddress) {
    Uri uri("HTTP://Site.Example:8080/a/b?x=1#f");
    EXPECT_EQ(uri.SchemeName(), "http");
    EXPECT_EQ(uri.Host(), "site.example");
    EXPECT_EQ(uri.Port(), 8080);
    EXPECT_EQ(uri.Path(), "/a/b");
    EXPECT_EQ(uri.Query(), "x=1");
    EXPECT_EQ(uri.Fragment(), "f");
    EXPECT_EQ(uri.AbsoluteUri(), "http://site.example:8080/a/b?x=1#f");
    EXPECT_EQ(uri.RawUri(), "HTTP://Site.Example:8080/a/b?x=1#f");
    EXPECT_EQ(Uri("http://site.example").Path(), "/");
    EXPECT_EQ(Uri("http://site.example?q").AbsoluteUri(), "http://site.example/?q");
    // A path left starting with "//" by dot-segment removal stays a path, not a host.
    EXPECT_EQ(Uri("x:/..//a").AbsoluteUri(), "x:/.//a");
    EXPECT_EQ(Uri(Uri("x:/..//a").AbsoluteUri()).Host(), "");
}

TEST(UriTest, RelativeAndMalformedTextsAreArgumentErrors) {
    for (std::string text :
         std::vector<std::string>{"", "relative/path", "/rooted", "http://exa mple/",
                                  "http://[::1/", std::string("http://a.example/\0x", 19)}) {
        try {
            Uri uri(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (ArgumentException const& e) {
            EXPECT_NE(e.Message().find(text.substr(0, text.find('\0'))), std::string::npos);
        }
    }
}
