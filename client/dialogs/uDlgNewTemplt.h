#pragma once

#include "client/shell/uWindowFactories.h"
#include "data/uClasses.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TfrmArchParameters;

// "Insert new": the chooser behind the commands that create from templates. In the archive
// mode the user picks a folder template or a document template to paste into the current
// folder; in the template modes the kind of template row to create. It reads the session
// cache and writes nothing; the answer is ResultKind and ResultId.
class TdlgNewTemplt : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kArchiveMode = 11;
    static constexpr int kWidth = 296;
    static constexpr int kHeight = 264;

    explicit TdlgNewTemplt(const TfrmArchParameters& cache, QWidget* parent = nullptr);
    ~TdlgNewTemplt() override;

    // Mode 11 with HolderFolder the main window's current folder.
    void PrepareForArchive();
    // Modes 1 to 3 (the templates window's selection level) with the four records set. Only
    // document templates (1512) are offered, never the documents inside a folder template.
    void PrepareForTemplates();

    // One entry of a template list: its code and the cached record (not owned) it stands for.
    struct TemplateEntry
    {
        QString Code;
        const TFOLDER* Folder = nullptr;
        const TDOCUMENT* Document = nullptr;
    };

    int Mode = 0;
    int ResultKind = 0;
    int ResultId = -1;
    TFOLDER HolderFolder;
    TFOLDER TemplateFolder;
    TFOLDER SubFolder;
    TDOCUMENT TemplateDocument;
    std::vector<TemplateEntry> FolderTemplates;
    std::vector<TemplateEntry> DocumentTemplates;
    bool Filling = false;

    // ---- event handlers, public so that tests can drive them ----
    void cbxActKindChange();
    void lbxTemplatesClick();
    void btnOkClick();

    QLabel* lbSelctFrst = nullptr;
    QComboBox* cbxActKind = nullptr;
    QLabel* lbSelctSecnd = nullptr;
    QListWidget* lbxTemplates = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildComponents();
    void FormCreate();
    void SetActions(const QStringList& actions);
    void FinishPreparing();
    void ShowTemplateList(bool visible);
    void ShowList(const std::vector<TemplateEntry>& entries);
    // Adds the holder's top templates (1511) and document templates (1512).
    void AddTemplatesOf(int holderId);

    const TfrmArchParameters& cache_;
};

// The main window's New: the chooser in the archive mode over the program's session cache...
std::function<TemplateChoice(QWidget& owner, const TFOLDER& holder)> NewFromTemplateFactory();
// ...and the paste of the chosen template into the folder (kind 23 a folder template, 24 a
// document template): the new id, 0 when nothing was created, or a negative result code.
std::function<int(int who, int folderId, int templateKind, int templateId)> TemplatePasteFactory();
