#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vardomel {

// The file and folder choosers. Windows ask through these; tests install answers. An empty
// answer (or an empty list) means the user cancelled. After a chooser the keys go back to the
// window that was active before it.
namespace FileDialogSeam {

enum class Kind
{
    OpenFile,
    OpenFiles,
    SaveFile,
    Folder
};

struct Request
{
    Kind kind = Kind::OpenFile;
    QWidget* parent = nullptr;
    QString caption;
    QString folder; // the folder or file proposed
    QString filter; // "Text (*.txt);;All files (*)"; unused for folders
};

using Handler = std::function<QStringList(const Request& request)>;

QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                     const QString& filter);
QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter);
QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                     const QString& filter);
QString ExistingFolder(QWidget* parent, const QString& caption, const QString& folder);

// An empty handler restores the real QFileDialog.
void Install(Handler handler);

} // namespace FileDialogSeam
} // namespace vardomel
