#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class TLvwSubs;

// The target dialog every report and data save goes through, and the batch export's choice
// of a directory. The memo carries the information and the result: in file mode its second
// line is the target file; in directory mode (2) its fourth line shows the directory, which
// the caller reads from Directory().
class Tdlgsave : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 370;
    static constexpr int kHeight = 165;
    static constexpr int kDirectoryMode = 2;

    // workFolder: where directory mode starts when the directory field names none.
    Tdlgsave(const TLvwSubs& lvwSubs, QString workFolder, QWidget* parent = nullptr);

    int Mode() const { return mode_; }
    const QString& Directory() const { return directory_; }
    void SetDirectory(const QString& directory) { directory_ = directory; }
    void SetMode(int mode);

    QStringList MemoLines() const;
    void SetMemoLines(const QStringList& lines);
    // The memo line, empty when the memo is shorter.
    QString MemoLine(int index) const;

    void btnSelectFileClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetMemoLine(int index, const QString& text);

    const TLvwSubs& lvwSubs_;
    QString workFolder_;
    int mode_ = 0;
    QString directory_;
    QPlainTextEdit* memInfo = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* btnSelectFile = nullptr;
    QPushButton* CancelBtn = nullptr;
};

// The main window's choice of a target directory: the dialog in directory mode with the
// caption and information lines given; the chosen directory, empty when cancelled.
std::function<QString(QWidget& owner, const QString& caption, const QStringList& information)>
ChooseTargetFolderFactory();
