/*
 * Checks how ResourceLoader picks a string file by the user's language and what it returns for
 * names it cannot find. The files are overrides in PackageFiles and the language comes from the
 * LANGUAGE and LANG environment variables, both shared by the whole process. Each test therefore
 * sets up the two before it makes a loader and clears the overrides at its end.
 */
#include "Velt.Platform.Host.h"
#include "Velt.Platform.PackageFiles.h"
#include "Windows.ApplicationModel.Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Velt::Platform::PackageFiles;
using Windows::ApplicationModel::Resources::ResourceLoader;

namespace {

// The value goes into the XML without escaping, so it has to be valid element text already. The
// second entry has an empty value, to be told apart from a name that is absent.
std::string Resources(std::string const& value) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <data name="Greeting" xml:space="preserve"><value>)" +
           value + R"(</value></data>
  <data name="Empty"><value/></data>
</root>)";
}

struct Language {
    char const* name;
    char const* language; // LANGUAGE, or null for unset
    char const* lang;     // LANG, or null for unset
    std::string expected;
    friend void PrintTo(Language const& c, std::ostream* os) { *os << c.name; }
};

class ResourceLoaderTest : public testing::TestWithParam<Language> {
protected:
    // Two languages with different greetings, so the returned text tells which file was read.
    void SetUp() override {
        PackageFiles::Override("Strings/en-US/Resources.resw", Resources("Hello"));
        PackageFiles::Override("Strings/de-DE/Resources.resw", Resources("Hallo"));
    }
    void TearDown() override {
        PackageFiles::ClearOverrides();
        // The variables would otherwise stay set for later tests in the same process.
        unsetenv("LANGUAGE");
        unsetenv("LANG");
    }
    // setenv needs a real string, so null is turned into removing the variable. The last argument
    // makes it overwrite a value inherited from the shell.
    static void Set(char const* name, char const* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

} // namespace

TEST_P(ResourceLoaderTest, ReadsTheUsersLanguageElseTheDefault) {
    Set("LANGUAGE", GetParam().language);
    Set("LANG", GetParam().lang);
    // Made after the variables are set, since the file is read during construction.
    ResourceLoader loader;
    EXPECT_EQ(loader.GetString("Greeting"), GetParam().expected);
    // An empty value, an absent name and a name in the wrong case all give an empty string and no
    // exception. Names are thus matched with case.
    EXPECT_EQ(loader.GetString("Empty"), "");
    EXPECT_EQ(loader.GetString("Missing"), "");
    EXPECT_EQ(loader.GetString("greeting"), "");
}

// "de_DE.UTF-8" selects the de-DE folder, so the encoding is dropped and the underscore becomes a
// hyphen. In "de_DE:en_US" the first entry wins, ahead of LANG. French has no file, and "C" names
// no language, so both end at en-US.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceLoaderTest,
    testing::Values(Language{"Unset", nullptr, nullptr, "Hello"},
                    Language{"Lang", nullptr, "de_DE.UTF-8", "Hallo"},
                    Language{"LanguageBeforeLang", "de_DE:en_US", "en_US.UTF-8", "Hallo"},
                    Language{"UnknownLanguageFallsBack", "fr_FR", "fr_FR.UTF-8", "Hello"},
                    Language{"CLocale", nullptr, "C", "Hello"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ResourceLoaderFileTest, NoResourcesGiveEmptyStringsAndBrokenOnesAnError) {
    PackageFiles::Override("Strings/en-US/Resources.resw", std::nullopt);
    unsetenv("LANGUAGE");
    unsetenv("LANG");
    EXPECT_EQ(ResourceLoader().GetString("Greeting"), "");
    // Unlike a missing file, markup with mismatched tags is an error, and it is thrown by the
    // constructor before any string is requested.
    PackageFiles::Override("Strings/en-US/Resources.resw", "<root><data></root>");
    EXPECT_THROW(ResourceLoader(), Windows::Foundation::Exception);
    PackageFiles::ClearOverrides();
}

TEST(ResourceLoaderFileTest, AValueOfWhiteSpaceIsKeptAsItIs) {
    unsetenv("LANGUAGE");
    unsetenv("LANG");
    // A parser that discards text made up of blanks would return an empty string here instead of
    // the three spaces.
    PackageFiles::Override("Strings/en-US/Resources.resw", Resources("   "));
    EXPECT_EQ(ResourceLoader().GetString("Greeting"), "   ");
    PackageFiles::ClearOverrides();
}
