#include "platform/ui/qttranslation.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Qt's own texts in German while the catalogue is loaded, English again with a language whose
// catalogue is not installed and once the catalogue is gone.
TEST(QtOwnTexts, FollowTheLanguageAndFallBackToEnglish)
{
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
    ASSERT_TRUE(QFile::exists(vardomel::QtCatalogueFile(QStringLiteral("de"))))
        << vardomel::QtCatalogueFile(QStringLiteral("de")).toStdString()
        << " is missing (Debian package qt6-translations-l10n, installed by scripts/install-deps)";
    {
        vardomel::QtOwnTexts texts;
        EXPECT_TRUE(texts.Follow(QStringLiteral("de")));
        EXPECT_EQ(yes().toStdString(), "&Ja");
        EXPECT_FALSE(texts.Follow(QStringLiteral("xx")));
        EXPECT_EQ(yes().toStdString(), "&Yes");
        EXPECT_TRUE(texts.Follow(QStringLiteral("de")));
    }
    EXPECT_EQ(yes().toStdString(), "&Yes");
}

} // namespace
