/*
 * Shows a read-only memo of information lines with Save, Select file and Cancel buttons, and keeps
 * the chosen target in the memo's lines. In file mode, Select file writes the chosen path into the
 * second line. Directory mode, set by SetMode, relabels the buttons and shows the directory in the
 * fourth line and in directory_. ChooseTargetFolderFactory wraps this mode into a callable that
 * returns the chosen directory or an empty string.
 */
#include "client/dialogs/uDlgsave.h"

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "data/About.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/modalseam.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Indices from zero: the second and fourth memo lines.
constexpr int kTargetFileLine = 1;
constexpr int kDirectoryLine = 3;

QString WithTrailingDelimiter(const QString& directory)
{
    // For example "/data" becomes "/data/", and "/data/" stays as it is.
    return directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

} // namespace

Tdlgsave::Tdlgsave(const TLvwSubs& lvwSubs, QString workFolder, QWidget* parent)
    : QDialog(parent), lvwSubs_(lvwSubs), workFolder_(std::move(workFolder))
{
    setObjectName(QStringLiteral("dlgsave"));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);

    memInfo = new QPlainTextEdit(this);
    memInfo->setObjectName(QStringLiteral("memInfo"));
    vardomel::NameForScreenReaders(*memInfo, "Info");
    memInfo->setReadOnly(true);
    memInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    OKBtn = button("OKBtn", "Save");
    btnSelectFile = button("btnSelectFile", "Select file");
    CancelBtn = button("CancelBtn", "Cancel");
    // Default, so Enter in the dialog accepts, which is Save or Export.
    OKBtn->setDefault(true);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(OKBtn);
    bar->addWidget(btnSelectFile);
    bar->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memInfo, 1);
    layout->addLayout(bar);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelectFile, &QPushButton::clicked, this, &Tdlgsave::btnSelectFileClick);
    lvwSubs_.TranslateForm(*this);
}

void Tdlgsave::SetMode(int mode)
{
    mode_ = mode;
    if (mode_ != kDirectoryMode)
        return;
    // Keeps a preset directory only when it still names a directory on disk, and adds a trailing
    // '/'; otherwise it falls back to workFolder_ as given, without adding one.
    directory_ = !directory_.isEmpty() && QFileInfo(directory_).isDir()
                     ? WithTrailingDelimiter(directory_)
                     : workFolder_;
    SetMemoLine(kDirectoryLine, directory_);
    btnSelectFile->setText(lvwSubs_.Translate(QStringLiteral("Select directory")));
    OKBtn->setText(lvwSubs_.Translate(QStringLiteral("Export")));
}

QStringList Tdlgsave::MemoLines() const
{
    const QString text = memInfo->toPlainText();
    // An empty memo gives no lines rather than one empty line, so the line counts in
    // btnSelectFileClick and SetMemoLine stay right.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Tdlgsave::SetMemoLines(const QStringList& lines)
{
    memInfo->setPlainText(lines.join(QLatin1Char('\n')));
}

QString Tdlgsave::MemoLine(int index) const
{
    const QStringList lines = MemoLines();
    return index < lines.size() ? lines[index] : QString();
}

void Tdlgsave::SetMemoLine(int index, const QString& text)
{
    QStringList lines = MemoLines();
    while (lines.size() <= index)
        lines << QString();
    lines[index] = text;
    SetMemoLines(lines);
}

void Tdlgsave::btnSelectFileClick()
{
    if (mode_ == kDirectoryMode) {
        const QString chosen = vardomel::FileDialogSeam::ExistingFolder(
            this, lvwSubs_.Translate(QStringLiteral("Select directory")), directory_);
        // Cancelling the folder dialog, or a choice that is no directory, keeps the current
        // directory.
        if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
            return;
        directory_ = WithTrailingDelimiter(chosen);
        SetMemoLine(kDirectoryLine, directory_);
        return;
    }
    // A memo without a second line has no target file to change, so the button does nothing.
    if (MemoLines().size() <= 1)
        return;
    const QString chosen = vardomel::FileDialogSeam::SaveFileName(
        this, lvwSubs_.Translate(QStringLiteral("Select file")), MemoLine(kTargetFileLine),
        QStringLiteral("All Files (*)"));
    if (!chosen.isEmpty())
        SetMemoLine(kTargetFileLine, chosen);
}

void Tdlgsave::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres on the screen the dialog is on.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

std::function<QString(QWidget&, const QString&, const QStringList&)> ChooseTargetFolderFactory()
{
    return [](QWidget& owner, const QString& caption, const QStringList& information) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        // Without the list-view helpers or the about box there is no work folder, and the answer
        // is empty as on cancel.
        if (!program.LvwSubs || !program.AboutBox)
            return QString();
        Tdlgsave dialog(*program.LvwSubs, program.AboutBox->WorkFolder, &owner);
        dialog.setWindowTitle(caption);
        dialog.SetMemoLines(information);
        // Must follow SetMemoLines, which replaces the whole memo; SetMode then writes the
        // directory into the fourth line.
        dialog.SetMode(Tdlgsave::kDirectoryMode);
        if (vardomel::ModalSeam::Run(dialog) != QDialog::Accepted)
            return QString();
        return dialog.Directory();
    };
}
