#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace vardomel {

// Qt's own texts (the standard buttons of message boxes, the file dialogs, the context menus
// of text fields) in the program's language: the distribution's Qt translation catalogue of
// one language, installed in the application while this object lives.
class QtOwnTexts
{
public:
    QtOwnTexts();
    ~QtOwnTexts();
    QtOwnTexts(const QtOwnTexts&) = delete;
    QtOwnTexts& operator=(const QtOwnTexts&) = delete;

    // Shows Qt's texts in the language ("de", "ru"...): its catalogue replaces the one
    // installed before. English, or a language whose catalogue is not installed, shows them as
    // Qt writes them. True when a catalogue is installed.
    bool Follow(const QString& languageCode);

private:
    std::unique_ptr<QTranslator> translator_;
    bool followed_ = false;
    QString language_; // the one followed last
};

// Where the catalogue of Qt's own texts in the language is installed.
QString QtCatalogueFile(const QString& languageCode);

} // namespace vardomel
