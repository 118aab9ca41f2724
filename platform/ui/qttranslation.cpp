/*
 * Keeps at most one Qt translator installed, swapping it when the language changes and removing it
 * in the destructor by following the empty language.
 */
#include "platform/ui/qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace vardomel {

QtOwnTexts::QtOwnTexts() = default;

QtOwnTexts::~QtOwnTexts()
{
    // The empty code removes the installed translator and installs none.
    Follow(QString());
}

bool QtOwnTexts::Follow(const QString& languageCode)
{
    // The catalogue of the language shown already is not read again.
    if (followed_ && languageCode == language_)
        return translator_ != nullptr;
    // followed_ lets the very first call run even when its code equals the empty default language.
    followed_ = true;
    language_ = languageCode;
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    if (languageCode.isEmpty() || languageCode == QLatin1String("en"))
        return false;
    auto translator = std::make_unique<QTranslator>();
    // The earlier catalogue is already removed, and language_ is recorded, so repeating this code
    // later returns false without retrying the load.
    if (!translator->load(QtCatalogueFile(languageCode)))
        return false; // not installed: Qt's texts stay English
    translator_ = std::move(translator);
    QCoreApplication::installTranslator(translator_.get());
    return true;
}

QString QtCatalogueFile(const QString& languageCode)
{
    // For "de" this is qtbase_de.qm in Qt's translations directory.
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .filePath(QStringLiteral("qtbase_%1.qm").arg(languageCode));
}

} // namespace vardomel
