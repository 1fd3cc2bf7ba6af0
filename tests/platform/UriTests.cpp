/*
 * Checks how Uri parses, normalizes and compares addresses. Equality and the part getters work on
 * the normalized form, while RawUri returns the text as it was given. Characters not allowed in a
 * path, query, fragment or user name are percent-encoded, whereas a bad scheme, host or port is
 * refused with an ArgumentException.
 */
#include "Windows.Foundation.h"

#include <gtest/gtest.h>

using namespace Windows::Foundation;

TEST(UriTest, EqualityFollowsTheNormalizedAddress) {
    struct Case {
        char const* a;
        char const* b;
        bool equal;
    };
    // Scheme and host ignore case, but the path does not. An empty path equals "/", and in
    // "/a/./b/../c" the dot goes away and ".." removes "b", leaving "/a/c". "%7e" is the escape of
    // an unreserved character, so it equals "~". Port, query and fragment all take part in the
    // comparison.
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
    // Query and fragment come without their leading "?" and "#", which AbsoluteUri puts back.
    EXPECT_EQ(uri.Query(), "x=1");
    EXPECT_EQ(uri.Fragment(), "f");
    EXPECT_EQ(uri.AbsoluteUri(), "http://site.example:8080/a/b?x=1#f");
    EXPECT_EQ(uri.RawUri(), "HTTP://Site.Example:8080/a/b?x=1#f");
    EXPECT_EQ(Uri("http://site.example").Path(), "/");
    // The empty path becomes "/" even when a query follows, so the slash is inserted before the
    // "?".
    EXPECT_EQ(Uri("http://site.example?q").AbsoluteUri(), "http://site.example/?q");
    // A path left starting with "//" by dot-segment removal stays a path, not a host.
    EXPECT_EQ(Uri("x:/..//a").AbsoluteUri(), "x:/.//a");
    // Removing the dot segment leaves "//a", which would be read back as host "a". The "/." put in
    // front prevents that, and parsing the result again still finds no host.
    EXPECT_EQ(Uri(Uri("x:/..//a").AbsoluteUri()).Host(), "");
}

// What a browser engine reports as shown may hold characters RFC 3986 does not allow; they are
// percent-encoded as a browser does when it sends the address, and the rest is normalized as ever.
TEST(UriTest, AddressesThatBrowsersKeepRawArePercentEncoded) {
    struct Case {
        char const* text;
        char const* absolute;
    };
    // A percent sign counts as an escape just when two hex digits follow: "%zz" becomes "%25zz",
    // while "%2f" stays an escape and gets upper-case digits. A "#" after the first one is data
    // and becomes "%23". Brackets are encoded in a path but kept around an IPv6 host, whose "::1"
    // is written out as eight groups. Other bytes, such as the two of an accented letter in UTF-8,
    // are encoded one by one.
    Case const cases[] = {
        {"http://site.example/?ids[]=1&ids[]=2", "http://site.example/?ids%5B%5D=1&ids%5B%5D=2"},
        {"http://site.example/css?family=Roboto|Open+Sans",
         "http://site.example/css?family=Roboto%7COpen+Sans"},
        {"http://site.example/?j={\"a\":1}", "http://site.example/?j=%7B%22a%22:1%7D"},
        {"http://site.example/a`b^c\\d", "http://site.example/a%60b%5Ec%5Cd"},
        {"http://site.example/%zz/%4/%", "http://site.example/%25zz/%254/%25"},
        {"http://site.example/%7e%2fa", "http://site.example/~%2Fa"},
        {"http://site.example/a b<c>", "http://site.example/a%20b%3Cc%3E"},
        {"http://site.example/caf\xc3\xa9", "http://site.example/caf%C3%A9"},
        {"http://site.example/#x#y[1]", "http://site.example/#x%23y%5B1%5D"},
        {"http://[::1]:8080/a[1]?b",
         "http://[0000:0000:0000:0000:0000:0000:0000:0001]:8080/a%5B1%5D?b"},
        {"http://us%er@site.example/", "http://us%25er@site.example/"},
        {"mailto:a b@site.example?subject=a|b", "mailto:a%20b@site.example?subject=a%7Cb"},
    };
    for (auto const& c : cases) {
        Uri const uri(c.text);
        EXPECT_EQ(uri.AbsoluteUri(), c.absolute) << c.text;
        EXPECT_EQ(uri.RawUri(), c.text);
        // Normalizing must be stable. If "%25zz" were encoded a second time it would turn into
        // "%2525zz", and an address would change each time it was stored and parsed again.
        EXPECT_EQ(Uri(uri.AbsoluteUri()), uri) << c.text;
    }
    Uri const parts("http://site.example/p[1]?q={1}#f|g");
    EXPECT_EQ(parts.Path(), "/p%5B1%5D");
    EXPECT_EQ(parts.Query(), "q=%7B1%7D");
    EXPECT_EQ(parts.Fragment(), "f%7Cg");
}

TEST(UriTest, RelativeAndMalformedTextsAreArgumentErrors) {
    // A space or "|" is encoded in a path but refused in a host. The last text is built with an
    // explicit length of 19, 17 characters plus the zero byte and the "x", because a plain C
    // string would end at the zero byte and be a valid address.
    for (std::string text : std::vector<std::string>{
             "", "relative/path", "/rooted", "http://exa mple/", "http://[::1/",
             "http://a|b.example/", "http://a.example:80x/", "1http://a.example/", "[x]:y",
             std::string("http://a.example/\0x", 19)}) {
        try {
            Uri uri(text);
            // Does not end the test, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (ArgumentException const& e) {
            // The message must quote the offending text. It is compared up to the zero byte, if
            // there is one; otherwise find returns npos and the whole text is taken.
            EXPECT_NE(e.Message().find(text.substr(0, text.find('\0'))), std::string::npos);
        }
    }
}
