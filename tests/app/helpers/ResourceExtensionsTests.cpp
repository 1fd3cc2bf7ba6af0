/*
 * Compares the strings ResourceExtensions gives with those of a separate ResourceLoader, then
 * replaces the resource file and checks that an answer given before stays the same.
 */
#include "helpers/ResourceExtensions.h"

#include "Velt.Platform.PackageFiles.h"
#include "Windows.ApplicationModel.Resources.h"

#include <gtest/gtest.h>

using Velt::Desktop::Helpers::ResourceExtensions;
using Velt::Platform::PackageFiles;

TEST(ResourceExtensionsTest, GivesWhatItsOneLoaderGivesForTheKey) {
    Windows::ApplicationModel::Resources::ResourceLoader const loader;
    // A key without an entry and an empty key must agree with the loader too, whatever it answers
    // for them.
    for (std::string key : {"AppDisplayName", "RetryLink", "NoSuchKey", ""})
        EXPECT_EQ(ResourceExtensions::GetLocalized(key), loader.GetString(key)) << key;
    EXPECT_EQ(ResourceExtensions::GetLocalized("AppDisplayName"), "Velt Desktop");

    // The loader is made once: strings the package changes afterwards are not read again.
    PackageFiles::Override(
        "Strings/en-US/Resources.resw",
        R"(<root><data name="AppDisplayName"><value>Changed</value></data></root>)");
    EXPECT_EQ(ResourceExtensions::GetLocalized("AppDisplayName"), "Velt Desktop");
    PackageFiles::ClearOverrides();
}
