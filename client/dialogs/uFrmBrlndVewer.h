#pragma once

#include "client/dialogs/uShowKinds.h"
#include "client/shell/uWindowFactories.h"
#include "data/uClasses.h"
#include "platform/picture/conver2bmp.h"

#include <QImage>
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QScrollArea;
class QTextEdit;
class TAboutBox;
class TfrmArchParameters;
class TlpkgArch;

// The built-in viewer ("Local viewer"): shows a document's text or picture in its own window,
// or hands the document to the program registered for its type, and opens documents for
// editing as files. One window lives for the whole client program; it stays on top.
class TfrmBrlndVewer : public QWidget, public ViewerWindow
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 480;
    static constexpr int kClientHeight = 388;
    static constexpr int kMinimumWidth = 325;
    static constexpr int kMinimumHeight = 130;

    TfrmBrlndVewer(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox,
                   QWidget* parent = nullptr);
    ~TfrmBrlndVewer() override;

    // ---- ViewerWindow ----
    QWidget& Form() override { return *this; }
    void ShowDocument(const TDOCUMENT& document) override;
    bool EditAsFile(int documentId) override;
    std::vector<ShowTypeEntry> ListShowTypes(const TDOCUMENT& document, int mode) override;
    void OpenAsShowType(int documentId, int part, int showTypeId, int mode) override;

    // Quick view of a document of the DocumentCache (or the viewed document).
    void ViewDocument(bool allowExternal, int documentId, int scale);
    // Shows a part with a built-in kind (21, 1 .. 11 or -1 for the default picture).
    void ShowInternal(const TDOCUMENT& document, int part, int kind);
    // Copies the document's body to a file and starts the program on it; the kind, or -1
    // when nothing was started.
    int OpenExternal(TDOCUMENT& document, int part, const QString& program, int kind, int mode);
    // Makes the working copy, locks the document when the employee's category calls for it
    // (or for everyone) and then starts the editor; 1 when the editor was started.
    int StartEditing(TDOCUMENT& document, const QString& editorPath, const QString& workingFile,
                     bool lockForEveryone = false);

    int Scale() const { return scale_; }
    const TConver2Bmp& Converter() const { return converter_; }
    const QImage& DefaultPicture() const { return defaultPicture_; }
    // The picture the pane shows now (the default one when nothing could be decoded).
    QImage ShownPicture() const;

    // ---- event handlers ----
    void rpScaleClick(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Escape closes the viewer.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildComponents();
    void FormCreate();
    static QImage MakeDefaultPicture();
    // Centred on the screen the first time, and kept on it whenever it is shown again.
    void PlaceOnScreen();

    int LoadRichText(int part, int documentId);
    void LoadPicture(int documentId, int kind, int scale, int part);
    void DisplayPicture(int scaleIndex);
    void ShowPane(bool richText);

    // ---- editing ----
    const TDOCUMENT* EditableDocument(int documentId);
    QString WorkingFileFor(const TDOCUMENT& document, const QString& extension) const;
    bool ConfirmWorkingFile(const QString& workingFile);
    bool EnsureWorkingFolderOf(const QString& file) const;
    bool StartProgram(const QString& program, const QString& file, bool wait);
    int LockDocument(TDOCUMENT& document, const QString& workingFile, TDOCUMENT& before);
    int ReleaseLock(TDOCUMENT& document, const TDOCUMENT& before);
    // The document and its cached record take the working file, life state and holder.
    void FollowInCache(TDOCUMENT& document, const QString& workingFile, int state, int holder);
    void RemoveUnopenedCopy(const TDOCUMENT& document, const QString& workingFile);
    void RecordOpenedDocument(const TDOCUMENT& document, const QString& workingFile);
    void ShowErrorText(const QString& text) const;
    QString Tr(const QString& text) const;

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
    TAboutBox& aboutBox_;
    TConver2Bmp converter_;
    QByteArray pictureStream_;
    QImage defaultPicture_;
    int scale_ = 4;
    bool placed_ = false; // shown and placed on the screen before
    TDOCUMENT viewed_;

    QGroupBox* rpScale = nullptr;
    QButtonGroup* scaleButtons_ = nullptr;
    QScrollArea* pnlImgBrlnd = nullptr;
    QWidget* imgCanvas_ = nullptr;
    QLabel* imgBrlnd = nullptr;
    QWidget* pnlRtf = nullptr;
    QTextEdit* rtfView = nullptr;
};

// The program's viewer: made at start-up by main(), reached through the window factories.
std::function<ViewerWindow*()> ViewerWindowFactory(TfrmBrlndVewer* viewer);
