/*
 * Downloads a document's body into a local file chosen by the user. SetDocument copies the
 * document and proposes a target, either the folder and base name of the document's local name or
 * its code in the work folder, with the body's extension. "Select destination" replaces the target
 * through the file dialog. Download then checks that the file can be written, asks before
 * replacing a file the dialog did not already confirm, and hands the copy to the package. The file
 * name field is read-only and shows a hint when the user tries to type.
 */
#include "client/dialogs/uFrmSaveDoc.h"

#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uTranslate.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/namedwidgets.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using vardomel::NamedButton;
using vardomel::NamedEdit;
using vardomel::NamedLabel;

namespace Box = vardomel::MessageBoxSeam;

// The dialog has a fixed size and cannot be resized.
constexpr int kClientWidth = 475;
constexpr int kClientHeight = 134;
// Base name used when the document gives none.
constexpr auto kDefaultBase = "Def";
constexpr auto kChooseTheTarget = "The target is chosen with \"Select destination\".";

QString Tr(const char* text)
{
    return Translate(QString::fromLatin1(text));
}

// A key that would type or delete text, as opposed to moving, selecting or copying.
bool IsTyping(const QKeyEvent& key)
{
    // Backspace and Delete count as typing; shortcuts such as Ctrl+C do not, and neither do arrow
    // keys, whose text is empty.
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    const bool command =
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !command && !key.text().isEmpty() && key.text().at(0).isPrint();
}

// Both delimiters are accepted: names written on the original platform carry backslashes.
qsizetype LastDelimiter(const QString& path)
{
    // -1 when the path has neither delimiter, so DirectoryPart is empty and NamePart is the whole
    // path; for "dir\sub/file.txt" the directory is "dir\sub/" and the name is "file.txt".
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

QString DirectoryPart(const QString& path)
{
    return path.left(LastDelimiter(path) + 1);
}

QString NamePart(const QString& path)
{
    return path.mid(LastDelimiter(path) + 1);
}

QString WithTrailingDelimiter(const QString& folder)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

bool IsFolder(const QString& folder)
{
    // A blank string is never a folder; otherwise the directory must exist.
    return !folder.trimmed().isEmpty() && QFileInfo(folder).isDir();
}

QString WithExtension(const QString& target, QString extension)
{
    // Dots are removed so that both ".pdf" and "pdf" give "target.pdf"; an empty extension leaves
    // the target as it is.
    extension.remove(u'.');
    return extension.isEmpty() ? target : target + u'.' + extension;
}

} // namespace

TfrmSaveDoc::TfrmSaveDoc(TlpkgArch& package, TfrmArchParameters& cache, const TAboutBox& aboutBox,
                         QWidget* parent)
    : QDialog(parent), package_(package), cache_(cache), aboutBox_(aboutBox)
{
    setObjectName(QStringLiteral("frmSaveDoc"));
    setWindowTitle(QStringLiteral("Downloading"));
    // Tool-window frame without border icons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kClientWidth, kClientHeight);
    // Widgets are built before FormCreate so that its translation reaches them.
    BuildComponents();
    FormCreate();
}

TfrmSaveDoc::~TfrmSaveDoc() = default;

int TfrmSaveDoc::Run(TlpkgArch& package, TfrmArchParameters& cache, const TAboutBox& aboutBox,
                     const TDOCUMENT& document, QWidget* owner)
{
    // Download and Exit both close with Rejected, so the result does not tell the caller whether a
    // download happened.
    TfrmSaveDoc window(package, cache, aboutBox, owner);
    window.SetDocument(&document, 1);
    return vardomel::ModalSeam::Run(window);
}

void TfrmSaveDoc::BuildComponents()
{
    SeSkinForm1 = vardomel::NamedFrameFilling("SeSkinForm1", *this);
    auto* column = new QVBoxLayout(SeSkinForm1);

    Label1 = new QLabel(QStringLiteral("Save document as hd file"), SeSkinForm1);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);

    auto* fileRow = new QHBoxLayout;
    edFilename = new QLineEdit(SeSkinForm1);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    vardomel::NameForScreenReaders(*edFilename, "File name");
    edFilename->setReadOnly(true);
    // The target is chosen, not typed: a key typed into the field says so.
    edFilename->installEventFilter(this);
    btnOpenfile = NamedButton("btnOpenfile", "Select destination", SeSkinForm1);
    fileRow->addWidget(edFilename, 1);
    fileRow->addWidget(btnOpenfile);
    column->addLayout(fileRow);
    column->addStretch(1);

    SeSkinStatusBar1 = new QFrame(SeSkinForm1);
    SeSkinStatusBar1->setObjectName(QStringLiteral("SeSkinStatusBar1"));
    SeSkinStatusBar1->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(SeSkinStatusBar1);
    buttons->setContentsMargins(2, 2, 2, 2);
    btnCreate = NamedButton("btnCreate", "Download", SeSkinStatusBar1);
    btnCancel = NamedButton("btnCancel", "Exit", SeSkinStatusBar1);
    buttons->addStretch(1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    column->addWidget(SeSkinStatusBar1);

    connect(btnOpenfile, &QPushButton::clicked, this, &TfrmSaveDoc::btnOpenfileClick);
    connect(btnCreate, &QPushButton::clicked, this, &TfrmSaveDoc::btnCreateClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSaveDoc::btnCancelClick);
}

void TfrmSaveDoc::FormCreate()
{
    document_.InitDocument();
    vardomel::TranslateWindow(*this);
}

// ---- the proposal ----

QString TfrmSaveDoc::FileExtension(const QString& fileName)
{
    // The extension keeps its dot and comes only from the last path segment: "x/report.pdf" gives
    // ".pdf", and "a.b/c" gives nothing.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < LastDelimiter(fileName))
        return {};
    return fileName.mid(dot);
}

QString TfrmSaveDoc::BaseName(const QString& fileName)
{
    // For "report.pdf" the base is "report"; a blank name or a bare extension falls back to the
    // default base.
    QString base = fileName.trimmed();
    const QString extension = FileExtension(base);
    if (!extension.trimmed().isEmpty())
        base = base.left(base.indexOf(extension)).trimmed();
    return base.isEmpty() ? QString::fromLatin1(kDefaultBase) : base;
}

QString TfrmSaveDoc::ProposedTarget(const TDOCUMENT& document, const QString& workFolder)
{
    // For a local name "C:/in/Report.doc" whose folder exists and a body extension "pdf", the
    // target is "C:/in/", then ValidFileName("Report"), then ".pdf"; with no local name the code
    // goes into the work folder.
    const QString name = document.DOCNAMELOCAL.str().trimmed();
    QString folder = workFolder;
    QString base = document.DOCCODELOCAL.str();
    if (!name.isEmpty()) {
        const QString directory = DirectoryPart(name);
        if (IsFolder(directory))
            folder = directory;
        base = BaseName(NamePart(name));
    }
    const QString target = WithTrailingDelimiter(folder) + TlpkgArch::ValidFileName(base);
    return WithExtension(target, document.BodyExtension.str().trimmed());
}

QString TfrmSaveDoc::TargetOfChosenPath(const QString& chosenPath, const QString& workFolder)
{
    const QString directory = DirectoryPart(chosenPath);
    // A relative or directory-less choice is placed in the work folder; the chosen name keeps its
    // own extension.
    const QString folder =
        (QDir::isAbsolutePath(chosenPath) && !directory.isEmpty()) ? directory : workFolder;
    const QString name = NamePart(chosenPath);
    const QString target = WithTrailingDelimiter(folder) + BaseName(name);
    return WithExtension(target, FileExtension(name.trimmed()));
}

QString TfrmSaveDoc::WhyNotWritable(const QString& target)
{
    // An empty result means writable. The probe creates a temporary file in the target's
    // directory, and QTemporaryFile removes it when it goes out of scope.
    const QFileInfo file(target);
    if (file.isDir())
        return Tr("it is a folder");
    if (file.exists() && !file.isWritable())
        return Tr("the file is read-only");
    QTemporaryFile scratch(file.absolutePath() + QStringLiteral("/.vardomel-XXXXXX"));
    if (!scratch.open())
        return scratch.errorString();
    return {};
}

bool TfrmSaveDoc::HasBody() const
{
    return document_.BodySize > 0;
}

void TfrmSaveDoc::ShowTarget(const QString& target)
{
    targetFile_ = target;
    edFilename->setText(target);
    // Download is enabled only with a body to write and an existing target directory.
    btnCreate->setEnabled(HasBody() && IsFolder(DirectoryPart(target)));
}

void TfrmSaveDoc::SetDocument(const TDOCUMENT* document, int /*mode*/)
{
    // The mode argument is ignored. A null document leaves an empty one with no body, which
    // disables both file buttons.
    document_.InitDocument();
    if (document)
        document_.CopyDocument(*document);
    mode_ = 1;

    setWindowTitle(Tr("Download document  \"") + document_.DOCCODELOCAL.str() + u'"');
    btnCreate->setText(Tr("Download"));
    btnOpenfile->setEnabled(HasBody());
    ShowTarget(ProposedTarget(document_, aboutBox_.WorkFolder));
}

// ---- handlers ----

bool TfrmSaveDoc::eventFilter(QObject* watched, QEvent* event)
{
    // The hint is shown, but the event still goes to the base class, so the read-only field
    // handles the key as usual.
    if (watched == edFilename && event->type() == QEvent::KeyPress &&
        IsTyping(*static_cast<QKeyEvent*>(event)))
        QToolTip::showText(edFilename->mapToGlobal(QPoint(0, edFilename->height())),
                           Tr(kChooseTheTarget), edFilename);
    return QDialog::eventFilter(watched, event);
}

void TfrmSaveDoc::btnOpenfileClick()
{
    // The dialog opens in the target's directory, or in the work folder when that directory no
    // longer exists.
    QString folder = DirectoryPart(targetFile_);
    if (!IsFolder(folder))
        folder = aboutBox_.WorkFolder;
    const QString chosen = vardomel::FileDialogSeam::SaveFileName(
        this, Tr("Save document as..."), WithTrailingDelimiter(folder) + NamePart(targetFile_),
        QString());
    if (chosen.isEmpty())
        return;
    ShowTarget(TargetOfChosenPath(chosen, aboutBox_.WorkFolder));
    // The file dialog asks before it returns an existing file.
    replaceConfirmed_ = targetFile_ == chosen ? chosen : QString();
}

void TfrmSaveDoc::btnCreateClick()
{
    // Nothing is written while the cache is busy or the document has no body.
    if (cache_.Busy || !HasBody())
        return;
    // An unwritable target is reported with its reason, and the dialog stays open.
    if (const QString reason = WhyNotWritable(targetFile_); !reason.isEmpty()) {
        Box::Show(Tr("Cannot write the file ") + u'"' + targetFile_ + u'"' + QStringLiteral(": ") +
                      reason,
                  Box::Error, Box::Ok);
        return;
    }
    if (QFileInfo::exists(targetFile_) && targetFile_ != replaceConfirmed_) {
        const QString question =
            Tr("File \"") + targetFile_ + u'"' + QStringLiteral("\n\r") + Tr("exists. Override?");
        // A refusal keeps the dialog open with the target unchanged.
        if (!cache_.ConfirmRemoval(question, Box::No, Box::Information)) {
            btnCreate->setFocus(Qt::OtherFocusReason); // where the user goes on from
            return;
        }
    }
    // The copy replaces the target only once all bytes are written; its failures are shown
    // by the facade.
    package_.DownloadBody(TlpkgArch::DocumentBody, document_.DOCID, targetFile_, thumbnailFile_);
    // The dialog closes once the download has been handed to the package.
    done(QDialog::Rejected);
}

void TfrmSaveDoc::btnCancelClick()
{
    done(QDialog::Rejected);
}
