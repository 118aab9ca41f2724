#pragma once

#include "data/uLangConsts.h"
#include "data/uTranslate.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Runs a test inside a fresh temporary directory, so that a "Dict.txt" written when the
// translation objects go away lands there; the old current directory comes back afterwards.
class TemporaryCurrentDir
{
public:
    TemporaryCurrentDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~TemporaryCurrentDir() { QDir::setCurrent(previous_); }
    TemporaryCurrentDir(const TemporaryCurrentDir&) = delete;
    TemporaryCurrentDir& operator=(const TemporaryCurrentDir&) = delete;

    QString Path() const { return dir_.path(); }
    QString FilePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

// A language list of two small dictionaries, English and German, with the state the session
// keeps for them.
class SmallLanguages
{
public:
    SmallLanguages(const QStringList& english, const QStringList& german)
    {
        Add(QStringLiteral("English"), english);
        Add(QStringLiteral("German"), german);
        ReverseDictionary = english;
    }

    TranslationContext Context() { return {LanguageList, ReverseDictionary, LanguageIndex}; }

    TLangList LanguageList;
    QStringList ReverseDictionary;
    qint32 LanguageIndex = 0;

private:
    void Add(const QString& name, const QStringList& dictionary)
    {
        auto language = std::make_unique<TNLang>(name);
        language->Dictionary = dictionary;
        LanguageList.push_back(std::move(language));
    }
};
