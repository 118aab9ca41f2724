/*
 * Sends file and folder prompts either to an installed handler or to Qt's QFileDialog. Each public
 * call builds a Request, Ask chooses the handler when one is set, and empty answers are dropped.
 * Single-answer calls then take the first remaining entry. Install swaps the handler for every
 * later call.
 */
#include "platform/ui/filedialogseam.h"

#include "platform/ui/windowfocus.h"

#include <QFileDialog>

namespace vardomel::FileDialogSeam {
namespace {

Handler& CurrentHandler()
{
    // One handler shared by all calls; Install overwrites it.
    static Handler handler;
    return handler;
}

QStringList AskRealDialog(const Request& request)
{
    const OpenerFocus returnTo;
    switch (request.kind) {
    case Kind::OpenFile:
        return {QFileDialog::getOpenFileName(request.parent, request.caption, request.folder,
                                             request.filter)};
    case Kind::OpenFiles:
        return QFileDialog::getOpenFileNames(request.parent, request.caption, request.folder,
                                             request.filter);
    case Kind::SaveFile:
        return {QFileDialog::getSaveFileName(request.parent, request.caption, request.folder,
                                             request.filter)};
    case Kind::Folder:
        return {QFileDialog::getExistingDirectory(request.parent, request.caption, request.folder)};
    }
    // Reached only when the kind is none of the four cases, giving an empty answer.
    return {};
}

QStringList Ask(const Request& request)
{
    QStringList answer = CurrentHandler() ? CurrentHandler()(request) : AskRealDialog(request);
    // A cancelled single-file or folder dialog answers {""}; removing empty strings turns that
    // into an empty list, so FirstOf returns an empty QString.
    answer.removeAll(QString());
    return answer;
}

QString FirstOf(const QStringList& answer)
{
    return answer.isEmpty() ? QString() : answer.first();
}

} // namespace

QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                     const QString& filter)
{
    return FirstOf(Ask({Kind::OpenFile, parent, caption, folder, filter}));
}

QStringList OpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter)
{
    return Ask({Kind::OpenFiles, parent, caption, folder, filter});
}

QString SaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                     const QString& filter)
{
    return FirstOf(Ask({Kind::SaveFile, parent, caption, proposed, filter}));
}

QString ExistingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    // Folder requests carry no filter.
    return FirstOf(Ask({Kind::Folder, parent, caption, folder, {}}));
}

void Install(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

} // namespace vardomel::FileDialogSeam
