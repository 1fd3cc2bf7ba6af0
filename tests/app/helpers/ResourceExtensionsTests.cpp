#include "helpers/ResourceExtensions.h"

#include "Velt.Platform.Host.h"
#include "Windows.ApplicationModel.Resources.h"

#include <gtest/gtest.h>

using Velt::Desktop::Helpers::ResourceExtensions;

TEST(ResourceExtensionsTest, GivesWhatTheLoaderGivesForTheKey) {
    Windows::ApplicationModel::Resources::ResourceLoader const loader;
    for (std::string key : {"AppDisplayName", "RetryLink", "NoSuchKey", ""})
        EXPECT_EQ(ResourceExtensions::GetLocalized(key), loader.GetString(key)) << key;
    EXPECT_EQ(ResourceExtensions::GetLocalized("AppDisplayName"), "Velt Desktop");
}
