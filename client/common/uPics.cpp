/*
 * Draws every list picture at run time from a small set of vector glyphs instead of loading image
 * files. DrawGlyph makes a transparent pixmap, scales a painter from the 16 x 16 design grid to
 * the list's picture size and lets a fresh GlyphPainter draw one glyph in one colour. Fill repeats
 * a glyph sequence over many indexes and changes the colour each round, while FillWith adds
 * exactly the listed glyph and colour pairs for lists whose indexes each mean one thing. TfrmPics
 * fills its eight image lists this way in its constructor, and AllLists hands them out in that
 * same order.
 */
#include "client/common/uPics.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <vector>

namespace {

// The simple glyphs the lists are drawn from.
enum class Glyph
{
    Folder,
    OpenFolder,
    Document,
    Drawer,
    Library,
    Domain,
    Person,
    Check,
    Cross,
    Lock,
    Star,
    Flag,
    Bookmark,
    Clock,
    Arrow,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    Pencil,
    Eye,
    Magnifier,
};

// Indexed through the Colour enum below, whose values 0 to 7 follow this order; at() throws on any
// other index.
const std::array<QColor, 8> kColours = {
    QColor(0xE8, 0xB8, 0x3A), // folder yellow
    QColor(0x3B, 0x6E, 0xA8), // steel blue
    QColor(0x3C, 0x9A, 0x5F), // green
    QColor(0xC0, 0x39, 0x2B), // red
    QColor(0x8E, 0x5A, 0xB5), // violet
    QColor(0x2A, 0x9D, 0xA8), // teal
    QColor(0xD9, 0x7A, 0x2B), // orange
    QColor(0x6B, 0x77, 0x84), // slate
};

// Draws in a 16 x 16 design grid that the painter scales to the picture size.
class GlyphPainter
{
public:
    // Pen width 1.0 is in grid units, so on a 20 x 20 list it is drawn 1.25 pixels wide like
    // everything else.
    GlyphPainter(QPainter& painter, QColor colour) : p_(painter), colour_(colour)
    {
        p_.setRenderHint(QPainter::Antialiasing);
        p_.setPen(QPen(colour_.darker(160), 1.0));
        p_.setBrush(colour_);
    }

    // Glyph methods change the pen and brush freely; only DrawArrow and Stroke restore them, which
    // is enough because each painter draws a single glyph.
    void Draw(Glyph glyph)
    {
        switch (glyph) {
        case Glyph::Folder:
            Folder(false);
            break;
        case Glyph::OpenFolder:
            Folder(true);
            break;
        case Glyph::Document:
            Document();
            break;
        case Glyph::Drawer:
            Drawer();
            break;
        case Glyph::Library:
            Library();
            break;
        case Glyph::Domain:
            Domain();
            break;
        case Glyph::Person:
            Person();
            break;
        case Glyph::Check:
            // Stroked glyphs are open polylines, drawn with a thick round-capped pen in the fill
            // colour instead of the outlined brush.
            Stroke({{3, 8.5}, {6.5, 12}, {13, 4}}, 2.2);
            break;
        case Glyph::Cross:
            Stroke({{4, 4}, {12, 12}}, 2.2);
            Stroke({{12, 4}, {4, 12}}, 2.2);
            break;
        case Glyph::Lock:
            Lock();
            break;
        case Glyph::Star:
            Star();
            break;
        case Glyph::Flag:
            Flag();
            break;
        case Glyph::Bookmark:
            p_.drawPolygon(QPolygonF({{4, 1.5}, {12, 1.5}, {12, 14.5}, {8, 11}, {4, 14.5}}));
            break;
        case Glyph::Clock:
            Clock();
            break;
        case Glyph::Arrow:
            DrawArrow(0);
            break;
        case Glyph::ArrowUp:
            DrawArrow(-90);
            break;
        case Glyph::ArrowDown:
            DrawArrow(90);
            break;
        case Glyph::ArrowLeft:
            DrawArrow(180);
            break;
        case Glyph::Pencil:
            p_.drawPolygon(QPolygonF({{3, 13}, {4, 10}, {11.5, 2.5}, {13.5, 4.5}, {6, 12}}));
            break;
        case Glyph::Eye:
            Eye();
            break;
        case Glyph::Magnifier:
            Magnifier();
            break;
        }
    }

private:
    void Folder(bool open)
    {
        // The tab outline comes first; the front panel drawn over it is lighter, 140 for an open
        // folder and 120 for a closed one.
        p_.drawPolygon(QPolygonF({{1, 3}, {6, 3}, {7.5, 4.5}, {15, 4.5}, {15, 13.5}, {1, 13.5}}));
        p_.setBrush(colour_.lighter(open ? 140 : 120));
        if (open)
            p_.drawPolygon(QPolygonF({{3, 7}, {15.5, 7}, {13.5, 13.5}, {1, 13.5}}));
        else
            p_.drawRect(QRectF(1, 6, 14, 7.5));
    }

    void Document()
    {
        // The page is white with three text bars in the glyph colour, the last one shorter.
        p_.setBrush(Qt::white);
        p_.drawPolygon(QPolygonF({{3, 1}, {10, 1}, {13.5, 4.5}, {13.5, 15}, {3, 15}}));
        p_.setBrush(colour_);
        p_.drawRect(QRectF(5, 6, 6.5, 1.2));
        p_.drawRect(QRectF(5, 8.5, 6.5, 1.2));
        p_.drawRect(QRectF(5, 11, 4.5, 1.2));
    }

    void Drawer()
    {
        p_.drawRect(QRectF(2, 1.5, 12, 13));
        p_.setBrush(colour_.lighter(130));
        p_.drawRect(QRectF(3.5, 3, 9, 4.5));
        p_.drawRect(QRectF(3.5, 8.5, 9, 4.5));
        // The two handles are darker than both drawers, one centred in each.
        p_.setBrush(colour_.darker(170));
        p_.drawRect(QRectF(7, 4.8, 2, 1));
        p_.drawRect(QRectF(7, 10.3, 2, 1));
    }

    void Library()
    {
        for (int book = 0; book < 3; ++book) {
            // The books take kColours 1 to 3 (blue, green, red), lightened by 100, 120 and 140
            // whatever the colour asked for; only the shelf uses it.
            p_.setBrush(kColours.at((book + 1) % kColours.size()).lighter(100 + 20 * book));
            // For book 1 the % 2 term lowers the top by 1 and shortens it by 1, so the middle book
            // stands lower; the x positions are 2, 6.2 and 10.4.
            p_.drawRect(QRectF(2 + book * 4.2, 2 + (book % 2), 3.6, 12.5 - (book % 2)));
        }
        p_.setBrush(colour_);
        p_.drawRect(QRectF(1, 14.5, 14, 1));
    }

    void Domain()
    {
        p_.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p_.setBrush(Qt::NoBrush);
        // The meridian ellipse and the equator are drawn as white lines over the filled disc.
        p_.setPen(QPen(Qt::white, 1.0));
        p_.drawEllipse(QRectF(5, 1.5, 6, 13));
        p_.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    }

    void Person()
    {
        p_.drawEllipse(QRectF(5, 1.5, 6, 6));
        QPainterPath body;
        body.moveTo(2, 15);
        // The shoulders are one cubic curve from (2,15) to (14,15) whose control points rise to y
        // 8, closed along the bottom edge.
        body.cubicTo(2, 8, 14, 8, 14, 15);
        body.closeSubpath();
        p_.drawPath(body);
    }

    void Lock()
    {
        p_.setBrush(Qt::NoBrush);
        p_.setPen(QPen(colour_.darker(140), 1.8));
        // Arc angles are in sixteenths of a degree, so 180 * 16 is the upper half: the shackle.
        p_.drawArc(QRectF(4.5, 2, 7, 8), 0, 180 * 16);
        p_.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
        p_.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
        p_.setPen(QPen(colour_.darker(160), 1.0));
        p_.setBrush(colour_);
        // The body is drawn last so it covers the shackle's ends.
        p_.drawRect(QRectF(3, 7.5, 10, 7));
    }

    void Star()
    {
        QPolygonF star;
        for (int point = 0; point < 10; ++point) {
            // Even points lie on the outer radius 7 and odd ones on the inner 3; point 0 is at
            // angle -pi/2, i.e. (8, 1.5), the top tip, and each step turns 36 degrees.
            const double radius = point % 2 == 0 ? 7.0 : 3.0;
            const double angle = -M_PI / 2 + point * M_PI / 5;
            star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
        }
        p_.drawPolygon(star);
    }

    void Flag()
    {
        p_.drawRect(QRectF(3, 1.5, 1.2, 13.5));
        p_.drawPolygon(QPolygonF({{4.2, 2}, {13.5, 2}, {11, 5.5}, {13.5, 9}, {4.2, 9}}));
    }

    void Clock()
    {
        p_.setBrush(Qt::white);
        p_.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p_.setPen(QPen(colour_.darker(140), 1.6));
        p_.drawLine(QPointF(8, 8), QPointF(8, 4));
        p_.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    }

    void Eye()
    {
        QPainterPath eye;
        eye.moveTo(1, 8);
        // Two quadratic curves through control points (8,1) and (8,15) meet at (1,8) and (15,8) to
        // form the almond outline.
        eye.quadTo(8, 1, 15, 8);
        eye.quadTo(8, 15, 1, 8);
        p_.setBrush(Qt::white);
        p_.drawPath(eye);
        p_.setBrush(colour_);
        p_.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    }

    void Magnifier()
    {
        p_.setBrush(QColor(0xDD, 0xEE, 0xFF));
        p_.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        // The handle is a wide round-capped line, not a polygon, so it needs no brush.
        p_.setPen(QPen(colour_.darker(140), 2.5, Qt::SolidLine, Qt::RoundCap));
        p_.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    }

    // A right-pointing arrow turned about the centre of the grid.
    void DrawArrow(double degrees)
    {
        // Rotation about (8,8): translate to the centre, rotate, translate back; -90 points up and
        // 90 down, since y grows downward.
        p_.save();
        p_.translate(8, 8);
        p_.rotate(degrees);
        p_.translate(-8, -8);
        p_.drawPolygon(
            QPolygonF({{2, 6}, {9, 6}, {9, 2.5}, {14.5, 8}, {9, 13.5}, {9, 10}, {2, 10}}));
        p_.restore();
    }

    void Stroke(const QList<QPointF>& points, double width)
    {
        p_.save();
        p_.setPen(QPen(colour_, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.drawPolyline(QPolygonF(points));
        p_.restore();
    }

    QPainter& p_;
    QColor colour_;
};

QPixmap DrawGlyph(Glyph glyph, QColor colour, QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Scaling by size/16 per axis lets each glyph's coordinates stay in the 16-unit grid for any
    // picture size.
    painter.scale(size.width() / 16.0, size.height() / 16.0);
    GlyphPainter(painter, colour).Draw(glyph);
    return picture;
}

// Fills a list with count pictures: each glyph of the sequence in turn, the colour
// changing each time the sequence starts over, so neighbouring indexes stay distinct.
void Fill(vardomel::ImageList& list, int count, const std::vector<Glyph>& glyphs,
          int firstColour = 0)
{
    for (int index = 0; index < count; ++index) {
        // glyphs must not be empty, as the index is taken modulo its size.
        const Glyph glyph = glyphs.at(index % glyphs.size());
        const int round = static_cast<int>(index / glyphs.size());
        // For example, Imlitems index 17 with its ten glyphs gives glyph 7 (Domain) in round 1,
        // which is blue when firstColour is 0.
        const QColor colour = kColours.at((firstColour + round) % kColours.size());
        list.Add(DrawGlyph(glyph, colour, list.PictureSize()));
    }
}

// A list whose every index means one thing: each picture drawn as given.
struct Picture
{
    Glyph glyph;
    int colour; // index into kColours
};

void FillWith(vardomel::ImageList& list, const std::vector<Picture>& pictures)
{
    // Each entry adds one picture, so a list's indexes are the vector's positions.
    for (const Picture& picture : pictures)
        list.Add(DrawGlyph(picture.glyph, kColours.at(picture.colour), list.PictureSize()));
}

enum Colour
{
    Yellow,
    Blue,
    Green,
    Red,
    Violet,
    Teal,
    Orange,
    Slate
};

// State pictures of the folder trees: system folders and libraries, domains, drawers and
// folders in the four drawer colours, documents in the same four.
const std::vector<Picture> kTreeStates = {
    {Glyph::Check, Green},    {Glyph::Library, Slate}, {Glyph::Library, Blue},
    {Glyph::Domain, Teal},    {Glyph::Drawer, Yellow}, {Glyph::Drawer, Blue},
    {Glyph::Drawer, Green},   {Glyph::Drawer, Red},    {Glyph::Folder, Yellow},
    {Glyph::Folder, Blue},    {Glyph::Folder, Green},  {Glyph::Folder, Red},
    {Glyph::Document, Slate}, {Glyph::Document, Blue}, {Glyph::Document, Green},
    {Glyph::Document, Red},
};

// State pictures of the document and version lists (3 has a thumbnail, 12 closed or an old
// version, 13 locked for editing, 14 closed status) and the pictures of user lists.
const std::vector<Picture> kUserStates = {
    {Glyph::Person, Blue},  {Glyph::Person, Green},  {Glyph::Person, Orange}, {Glyph::Eye, Teal},
    {Glyph::Person, Slate}, {Glyph::Person, Violet}, {Glyph::Person, Red},    {Glyph::Star, Yellow},
    {Glyph::Flag, Orange},  {Glyph::Pencil, Blue},   {Glyph::Check, Green},   {Glyph::Cross, Red},
    {Glyph::Clock, Slate},  {Glyph::Lock, Red},      {Glyph::Check, Slate},
};

// Pictures of the bookmark menu: the databank, a library, a domain, the personal and shared
// folders, drawers, folders, templates and documents, open or locked.
const std::vector<Picture> kBookmarkPictures = {
    {Glyph::Library, Slate},   {Glyph::Library, Blue},  {Glyph::Domain, Teal},
    {Glyph::Person, Blue},     {Glyph::Folder, Teal},   {Glyph::Drawer, Yellow},
    {Glyph::Drawer, Blue},     {Glyph::Lock, Orange},   {Glyph::Folder, Yellow},
    {Glyph::Bookmark, Violet}, {Glyph::Star, Violet},   {Glyph::Lock, Red},
    {Glyph::Document, Slate},  {Glyph::Document, Blue}, {Glyph::Document, Violet},
    {Glyph::Lock, Slate},
};

// The pictures users choose for folders and documents: documents first in every colour, then
// folders, drawers and the other marks.
// The main window's tool buttons, in the order of the tool bar.
const std::vector<Picture> kToolBarPictures = {
    {Glyph::Arrow, Green},    {Glyph::ArrowLeft, Red},   {Glyph::ArrowUp, Blue},
    {Glyph::ArrowDown, Blue}, {Glyph::Document, Green},  {Glyph::Cross, Red},
    {Glyph::Pencil, Orange},  {Glyph::Document, Blue},   {Glyph::Document, Orange},
    {Glyph::Document, Teal},  {Glyph::Bookmark, Violet}, {Glyph::Eye, Teal},
    {Glyph::Lock, Slate},     {Glyph::Person, Blue},     {Glyph::Star, Violet},
    {Glyph::Cross, Slate},    {Glyph::ArrowDown, Green}, {Glyph::Pencil, Blue},
    {Glyph::Eye, Blue},       {Glyph::Clock, Slate},     {Glyph::Flag, Orange},
    {Glyph::Magnifier, Blue}, {Glyph::Bookmark, Blue},   {Glyph::Clock, Teal},
    {Glyph::Folder, Green},
};

const std::vector<Glyph> kItemGlyphs = {
    Glyph::Document, Glyph::Folder,  Glyph::Document, Glyph::OpenFolder, Glyph::Document,
    Glyph::Drawer,   Glyph::Library, Glyph::Domain,   Glyph::Bookmark,   Glyph::Star};
const std::vector<Glyph> kToolGlyphs = {
    Glyph::Arrow, Glyph::Folder, Glyph::Document,  Glyph::Cross,  Glyph::Pencil,
    Glyph::Eye,   Glyph::Lock,   Glyph::Magnifier, Glyph::Person, Glyph::Check};

} // namespace

TfrmPics::TfrmPics(QObject* parent)
    : QObject(parent), Imlitems(QStringLiteral("Imlitems"), {16, 16}),
      imlUsers(QStringLiteral("imlUsers"), {16, 16}),
      imlTools(QStringLiteral("imlTools"), {20, 20}), ImlStte(QStringLiteral("ImlStte"), {16, 16}),
      imlFold(QStringLiteral("imlFold"), {16, 16}), ImlStte1(QStringLiteral("ImlStte1"), {16, 16}),
      imlTmpl(QStringLiteral("imlTmpl"), {16, 16}), imlTool20(QStringLiteral("imlTool20"), {20, 20})
{
    setObjectName(QStringLiteral("frmPics"));
    // 230 pictures over ten glyphs give 23 rounds, so the eight colours cycle almost three times.
    Fill(Imlitems, 230, kItemGlyphs);
    FillWith(imlUsers, kUserStates);
    FillWith(imlTools, kToolBarPictures);
    // The 25 fixed tool bar pictures are followed by 25 generated ones, to 50 in all, starting at
    // blue (colour 1) and then green and red.
    Fill(imlTools, 50 - int(kToolBarPictures.size()), kToolGlyphs, 1);
    FillWith(ImlStte, kTreeStates);
    // 76 pictures in rounds of four give 19 colour rounds.
    Fill(imlFold, 76, {Glyph::Folder, Glyph::OpenFolder, Glyph::Drawer, Glyph::Library});
    FillWith(ImlStte1, kBookmarkPictures);
    // Four rounds of four glyphs starting at colour 4: violet, teal, orange and slate.
    Fill(imlTmpl, 16, {Glyph::Folder, Glyph::Document, Glyph::OpenFolder, Glyph::Bookmark}, 4);
    // 46 pictures over ten glyphs run through five rounds, blue to teal.
    Fill(imlTool20, 46, kToolGlyphs, 1);
}

QList<const vardomel::ImageList*> TfrmPics::AllLists() const
{
    // Same order as the constructor fills them.
    return {&Imlitems, &imlUsers, &imlTools, &ImlStte, &imlFold, &ImlStte1, &imlTmpl, &imlTool20};
}
