#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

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
