/*
 * Lists the documents open for editing as files in a modal tool window and lets the user make one
 * of them current. On show the list is filled from the opened-documents list and the current
 * document's row is selected. Selecting a row copies that cached document into chosen_. Return
 * then makes it and its folder current before accepting. The filling_ flag keeps selection changes
 * caused by filling or closing from touching chosen_.
 */
#include "client/dialogs/uFrmDocsOpend.h"

#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "data/uArchParameters.h"
#include "data/uTranslate.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kNumberColumnWidth = 40;

QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TfrmDocsOpend::TfrmDocsOpend(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), lvwSubs_(lvwSubs)
{
    setObjectName(QStringLiteral("frmDocsOpend"));
    setWindowTitle(Translate(QStringLiteral("Opened documents")));
    // Tool-window frame without border icons.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    BuildComponents();
    FormCreate();
}

TfrmDocsOpend::~TfrmDocsOpend() = default;

int TfrmDocsOpend::Run(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* owner)
{
    TfrmDocsOpend window(cache, lvwSubs, owner);
    // The window exists only while ModalSeam::Run runs it, and that call's result is returned as
    // is.
    return vardomel::ModalSeam::Run(window);
}

void TfrmDocsOpend::BuildComponents()
{
    SeSkinForm1 = vardomel::NamedFrameFilling("SeSkinForm1", *this);
    auto* column = new QVBoxLayout(SeSkinForm1);

    auto* list = new vardomel::TwoPictureTree(SeSkinForm1);
    lvwDocs = list;
    lvwDocs->setObjectName(QStringLiteral("lvwDocs"));
    vardomel::NameForScreenReaders(*lvwDocs, "Documents");
    // A flat list: no root decoration, no expanding, and one whole row selected at a time.
    lvwDocs->setRootIsDecorated(false);
    lvwDocs->setItemsExpandable(false);
    lvwDocs->setUniformRowHeights(true);
    lvwDocs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwDocs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwDocs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Ruled rows; an item rule of its own would leave the chosen row unmarked (its white text
    // on the list's background), so the marked rows' colours are the palette's too.
    lvwDocs->setStyleSheet(
        QStringLiteral("QTreeView::item { border: 1px solid palette(midlight); }"
                       "QTreeView::item:selected { background: palette(highlight); "
                       "color: palette(highlighted-text); }"));
    lvwDocs->setHeaderLabels({QStringLiteral("#")});
    lvwDocs->header()->resizeSection(0, kNumberColumnWidth);
    column->addWidget(lvwDocs, 1);

    SeSkinStatusBar1 = new QFrame(SeSkinForm1);
    SeSkinStatusBar1->setObjectName(QStringLiteral("SeSkinStatusBar1"));
    SeSkinStatusBar1->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QHBoxLayout(SeSkinStatusBar1);
    buttons->setContentsMargins(2, 2, 2, 2);
    btnOK = NamedButton("btnOK", "Return", SeSkinStatusBar1);
    btnOK->setDefault(true);
    SeSkinButton1 = NamedButton("SeSkinButton1", "Ignore", SeSkinStatusBar1);
    // Ignore never becomes the default when focused, so Enter keeps going to Return.
    SeSkinButton1->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(SeSkinButton1);
    column->addWidget(SeSkinStatusBar1);

    connect(lvwDocs, &QTreeWidget::itemSelectionChanged, this, &TfrmDocsOpend::lvwDocsChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDocsOpend::btnOKClick);
    // Ignore rejects, leaving the current folder and document as they were.
    connect(SeSkinButton1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDocsOpend::FormCreate()
{
    // Return acts only once lvwDocsChange has copied a document here with a positive DOCID.
    chosen_.InitDocument();
    filling_ = false;
    vardomel::TranslateWindow(*this);
}

void TfrmDocsOpend::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmDocsOpend::FormShow()
{
    // Filling raises selection signals, and while filling_ is set lvwDocsChange ignores them.
    filling_ = true;
    QTreeWidgetItem* toSelect = lvwSubs_.FillOpenedDocuments(
        lvwDocs, FillSourcesOf(cache_), cache_.OpenedDocuments, cache_.CurrentDocument.DOCID);
    filling_ = false;
    lvwDocs->clearSelection();
    // Selecting the current document's row after filling does reach lvwDocsChange, so chosen_
    // starts as that document.
    if (toSelect != nullptr) {
        lvwDocs->setCurrentItem(toSelect);
        toSelect->setSelected(true);
    }
}

void TfrmDocsOpend::lvwDocsChange()
{
    if (filling_)
        return;
    QTreeWidgetItem* item = lvwDocs->currentItem();
    // A current row that is not selected, as after clearSelection, leaves chosen_ as it was.
    if (item == nullptr || !item->isSelected())
        return;
    // Emptied first, so a non-document row or a document missing from the cache leaves nothing for
    // Return.
    chosen_.InitDocument();
    const vardomel::TreeItemKey key = vardomel::TwoPictureTree::KeyOf(item);
    if (key.Kind != static_cast<int>(RecordKind::Document))
        return;
    if (const TDOCUMENT* document = cache_.DocumentCache.FindById(key.Id))
        chosen_.CopyDocument(*document);
}

void TfrmDocsOpend::btnOKClick()
{
    if (chosen_.DOCID <= 0)
        return;
    const TFOLDER* folder = cache_.FolderCache.FindById(chosen_.DOCFOLDID);
    // A document whose folder is not in the folder cache closes the window as if Ignore were
    // pressed.
    if (folder == nullptr) {
        reject();
        return;
    }
    // The folder and then the document are copied into the parameters window's current records
    // before accepting.
    cache_.CurrentFolder.CopyFolder(*folder);
    cache_.CurrentDocument.CopyDocument(chosen_);
    accept();
}

void TfrmDocsOpend::done(int result)
{
    // Closing may still change the selection, and filling_ keeps those late signals from touching
    // chosen_.
    filling_ = true;
    QDialog::done(result);
}
