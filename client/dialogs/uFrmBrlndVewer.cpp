/*
 * Shows one document in a top-level window that stays on top, either as rich or plain text or as a
 * picture drawn at a chosen scale. ShowDocument keeps a copy of the document and ViewDocument asks
 * ChooseQuickView how to show it: an external program when that is chosen and allowed, otherwise
 * ShowInternal, which loads the text or the picture and shows its pane. The picture is drawn by
 * DisplayPicture into a canvas sized for the scroll area, and is drawn again whenever the scale
 * buttons or the window size change. scale_ is the shared scale index; the button ids, the
 * captions and PictureRectangle all use the same numbering.
 */
#include "client/dialogs/uFrmBrlndVewer.h"

#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uTranslate.h"
#include "data/ulpkgArch.h"
#include "platform/picture/picturescale.h"
#include "platform/picture/rtfreader.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/screenseam.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Plain text as the archive keeps it: UTF-8 when the whole body is valid UTF-8, else the
// Windows code page of the original clients.
QString DecodePlainText(const QByteArray& bytes)
{
    // hasError covers the whole body, so a single invalid sequence sends the body to the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cyrillic("windows-1251");
    // The code page decoder may be missing in some Qt builds; Latin-1 is then the last choice and
    // decodes any bytes.
    if (cyrillic.isValid())
        return cyrillic.decode(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

// Qt::Window makes a separate window even with a parent; it stays on top of the other windows.
TfrmBrlndVewer::TfrmBrlndVewer(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowTitleHint),
      cache_(cache), package_(package), aboutBox_(aboutBox)
{
    BuildComponents();
    FormCreate();
}

TfrmBrlndVewer::~TfrmBrlndVewer() = default;

void TfrmBrlndVewer::BuildComponents()
{
    setObjectName(QStringLiteral("frmBrlndVewer"));
    setWindowTitle(Translate(QStringLiteral("Internal viewer")));
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    rpScale = new QGroupBox(QStringLiteral("Scale"), this);
    rpScale->setObjectName(QStringLiteral("rpScale"));
    auto* scaleRow = new QHBoxLayout(rpScale);
    scaleButtons_ = new QButtonGroup(this);
    // Captions follow the scale index order: button id i is the scale index passed to
    // PictureRectangle.
    const char* captions[vardomel::kScaleCount] = {"200%", "100%", "50%", "25%", "Prop."};
    for (int i = 0; i < vardomel::kScaleCount; ++i) {
        auto* button = new QRadioButton(QLatin1String(captions[i]), rpScale);
        button->setObjectName(QStringLiteral("rpScale%1").arg(i));
        scaleButtons_->addButton(button, i);
        scaleRow->addWidget(button);
    }
    layout->addWidget(rpScale);

    pnlImgBrlnd = new QScrollArea(this);
    pnlImgBrlnd->setObjectName(QStringLiteral("pnlImgBrlnd"));
    vardomel::NameForScreenReaders(*pnlImgBrlnd, "View document");
    pnlImgBrlnd->setFrameShape(QFrame::NoFrame);
    // The scroll area does not resize the canvas; DisplayPicture sizes it, and the label inside it
    // is placed by hand.
    pnlImgBrlnd->setWidgetResizable(false);
    imgCanvas_ = new QWidget;
    imgBrlnd = new QLabel(imgCanvas_);
    imgBrlnd->setObjectName(QStringLiteral("imgBrlnd"));
    // The pixmap is stretched to the label's geometry, so the label's rectangle sets the shown
    // scale.
    imgBrlnd->setScaledContents(true);
    pnlImgBrlnd->setWidget(imgCanvas_);
    layout->addWidget(pnlImgBrlnd, 1);

    pnlRtf = new QWidget(this);
    pnlRtf->setObjectName(QStringLiteral("pnlRtf"));
    auto* rtfLayout = new QVBoxLayout(pnlRtf);
    rtfLayout->setContentsMargins(0, 0, 0, 0);
    rtfView = new QTextEdit(pnlRtf);
    rtfView->setObjectName(QStringLiteral("rtfView"));
    rtfView->setReadOnly(true);
    rtfView->setFrameShape(QFrame::NoFrame);
    rtfView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtfView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtfView->setLineWrapMode(QTextEdit::NoWrap);
    rtfLayout->addWidget(rtfView);
    layout->addWidget(pnlRtf, 1);

    // Both panes start hidden; ShowInternal shows exactly one of them.
    pnlImgBrlnd->hide();
    pnlRtf->hide();
    connect(scaleButtons_, &QButtonGroup::idClicked, this, &TfrmBrlndVewer::rpScaleClick);
}

void TfrmBrlndVewer::FormCreate()
{
    defaultPicture_ = MakeDefaultPicture();
    // Checks the radio button whose id matches the starting scale_.
    scaleButtons_->button(scale_)->setChecked(true);
    vardomel::TranslateWindow(*this);
}

// A small framed landscape: the picture shown when there is nothing to show.
QImage TfrmBrlndVewer::MakeDefaultPicture()
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(2, 2, 27, 27);
    painter.setBrush(QColor(0x70, 0x90, 0xB0));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({{4, 27}, {13, 14}, {19, 21}, {23, 17}, {28, 27}}));
    painter.setBrush(QColor(0xE0, 0xB0, 0x30));
    painter.drawEllipse(QPoint(22, 9), 3, 3);
    return picture;
}

void TfrmBrlndVewer::ShowDocument(const TDOCUMENT& document)
{
    // The copy lets ViewDocument fall back on it when the document cache has no record with that
    // id.
    viewed_.CopyDocument(document);
    ViewDocument(true, viewed_.DOCID, scale_);
}

void TfrmBrlndVewer::ViewDocument(bool allowExternal, int documentId, int scale)
{
    const TDOCUMENT* cached = cache_.DocumentCache.FindById(documentId);
    TDOCUMENT document;
    document.CopyDocument(cached ? *cached : viewed_);
    // A record with some other id is not shown: an empty document is used instead.
    if (document.DOCID != documentId)
        document.InitDocument();
    const QuickViewChoice chosen = ChooseQuickView(cache_.ShowTypeCache, cache_.HostName, document);
    int kind = chosen.Choice.Kind;
    if (kind == ShowExternalViewer || kind == ShowExternalEditor) {
        // When external programs are not allowed, the choice becomes ShowNothing and falls through
        // to the internal display.
        kind = allowExternal ? OpenExternal(document, chosen.Part, chosen.Choice.Program, kind, 1)
                             : ShowNothing;
        // When an external program took the document, the scale and the panes are left as they
        // were.
        if (kind != ShowNothing)
            return; // the program shows it; the viewer stays as it was
    }
    scale_ = scale;
    ShowInternal(document, chosen.Part, kind);
}

void TfrmBrlndVewer::ShowInternal(const TDOCUMENT& document, int part, int kind)
{
    // Rich text is shown only when its download and parse succeed; otherwise the picture pane is
    // used, with ShowNothing in place of the rich-text kind.
    if (kind == ShowRichText && LoadRichText(part, document.DOCID) > 0) {
        ShowPane(true);
    } else {
        LoadPicture(document.DOCID, kind == ShowRichText ? ShowNothing : kind, scale_, part);
        ShowPane(false);
        DisplayPicture(scale_);
    }
    // A hidden window is placed before it is shown and placed again afterwards, when its frame
    // size is known.
    if (isHidden()) {
        PlaceOnScreen();
        show();
        PlaceOnScreen(); // again with the frame the window system has given it
    }
    raise();
}

void TfrmBrlndVewer::PlaceOnScreen()
{
    const QRect area = vardomel::ScreenSeam::AvailableGeometry();
    // The frame's size is known once the window has been shown.
    QRect outer = frameGeometry();
    // Only the first placement centres the window; later ones keep its position and only keep it
    // inside the screen.
    if (!placed_)
        outer.moveCenter(area.center());
    const QRect kept = vardomel::ScreenSeam::KeptWithin(outer, area);
    // When keeping the frame on screen shrank it, the client area shrinks by the same amount: a
    // 900-pixel-tall frame in an 800-pixel area loses 100 pixels of height.
    if (kept.size() != outer.size())
        resize(size() - (outer.size() - kept.size()));
    move(kept.topLeft());
    placed_ = true;
}

void TfrmBrlndVewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmBrlndVewer::ShowPane(bool richText)
{
    pnlRtf->setVisible(richText);
    pnlImgBrlnd->setVisible(!richText);
}

int TfrmBrlndVewer::LoadRichText(int part, int documentId)
{
    QByteArray stream;
    const int loaded = package_.DownloadToStream(part, documentId, &stream);
    // A download of zero or less is returned as it is, and the text view is left unchanged.
    if (loaded <= 0)
        return loaded;
    // Bytes that look like RTF are parsed; anything else is shown as plain text.
    if (vardomel::LooksLikeRtf(stream)) {
        const vardomel::RtfResult rtf = vardomel::ReadRtf(stream);
        if (!rtf.Ok)
            return -1;
        vardomel::FillTextDocument(rtf.Document, *rtfView->document());
    } else {
        rtfView->setPlainText(DecodePlainText(stream));
    }
    return loaded;
}

void TfrmBrlndVewer::LoadPicture(int documentId, int kind, int scale, int part)
{
    scale_ = scale;
    const TDOCUMENT* document = cache_.DocumentCache.FindById(documentId);
    // Only kinds 1 to 11, a document in the cache and a part with a positive size are loaded;
    // otherwise the converter is reset and the default picture is shown.
    if (kind < 1 || kind > 11 || !document || PartSize(*document, part) <= 0) {
        converter_.Reset();
        return;
    }
    pictureStream_.clear();
    if (package_.DownloadToStream(part, documentId, &pictureStream_) > 0) {
        // The converter reads the stream only during Convert; the pointer is cleared and the
        // buffer emptied afterwards, and the converted picture stays in the converter.
        converter_.Stream = &pictureStream_;
        converter_.Extension = PartExtension(*document, part);
        converter_.Convert();
    } else {
        converter_.Reset();
    }
    converter_.Stream = nullptr;
    pictureStream_.clear();
}

QImage TfrmBrlndVewer::ShownPicture() const
{
    const QImage picture = converter_.Picture();
    // A null picture, after a reset or a failed conversion, shows the built-in default picture.
    return picture.isNull() ? defaultPicture_ : picture;
}

void TfrmBrlndVewer::DisplayPicture(int scaleIndex)
{
    const QImage picture = ShownPicture();
    // Scrolling back to the top-left first makes the new layout start at its origin.
    pnlImgBrlnd->horizontalScrollBar()->setValue(0);
    pnlImgBrlnd->verticalScrollBar()->setValue(0);
    const QSize box = pnlImgBrlnd->size();
    const QRect placed = vardomel::PictureRectangle(scaleIndex, picture.size(), box);
    // The canvas is at least the view less 2 pixels, or large enough for the placed picture: a
    // 600x400 view with a picture reaching (1199, 799) gives a 1200x800 canvas.
    imgCanvas_->resize(std::max(box.width() - 2, placed.right() + 1),
                       std::max(box.height() - 2, placed.bottom() + 1));
    imgBrlnd->setGeometry(placed);
    imgBrlnd->setPixmap(QPixmap::fromImage(picture));
    imgBrlnd->update();
}

void TfrmBrlndVewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a visible picture is re-laid for the new size; the text view wraps nothing and needs no
    // redraw.
    if (pnlImgBrlnd->isVisible())
        DisplayPicture(scale_);
}

void TfrmBrlndVewer::rpScaleClick(int index)
{
    // Indexes out of range and the current scale are ignored, so repeated clicks do not redraw.
    if (index < 0 || index >= vardomel::kScaleCount || index == scale_)
        return;
    scale_ = index;
    if (QAbstractButton* button = scaleButtons_->button(index))
        button->setChecked(true);
    DisplayPicture(scale_);
}

// Each call of the returned function gives the same viewer pointer it was made with.
std::function<ViewerWindow*()> ViewerWindowFactory(TfrmBrlndVewer* viewer)
{
    return [viewer]() -> ViewerWindow* { return viewer; };
}
