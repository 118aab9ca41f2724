#include "viewerfixture.h"

#include "platform/picture/picturescale.h"
#include "platform/ui/screenseam.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>

namespace {

class ViewerWindowTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        Register(101, ".TXT", 701);
        Register(102, ".RTF", 701);
        Register(103, ".JPG", 701);
    }

    QString ShownText() const { return viewer->findChild<QTextEdit*>("rtfView")->toPlainText(); }
    bool RichTextShown() const { return viewer->findChild<QWidget*>("pnlRtf")->isVisible(); }
    bool PictureShown() const { return viewer->findChild<QWidget*>("pnlImgBrlnd")->isVisible(); }
    QRect PictureBounds() const { return viewer->findChild<QLabel*>("imgBrlnd")->geometry(); }
};

TEST_F(ViewerWindowTest, ShowsNoPaneBeforeADocument)
{
    viewer->show();
    EXPECT_FALSE(RichTextShown());
    EXPECT_FALSE(PictureShown());
    EXPECT_TRUE(viewer->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(viewer->Scale(), 4);
    EXPECT_TRUE(viewer->findChild<QRadioButton*>("rpScale4")->isChecked());
}

std::string Shown(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

TEST_F(ViewerWindowTest, OpensWithinTheScreenAndKeepsWithinItWhenShownAgain)
{
    struct Case
    {
        const char* name;
        QSize screen;
        QPoint movedTo; // where the user left the window before it is shown again
    };
    const Case cases[] = {
        {"a large screen", {1024, 768}, {900, 700}},
        {"a small screen", {600, 420}, {-200, 300}},
        {"a screen smaller than the window", {400, 300}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vardomel::ScreenSeam::Install([&c] { return c.screen; });
        viewer = std::make_unique<TfrmBrlndVewer>(cache(), package(), session.About);
        const QRect screen({0, 0}, c.screen);
        viewer->move(c.movedTo); // where the window system might have put it
        viewer->ShowDocument(*Document("Read me"));
        EXPECT_TRUE(screen.contains(viewer->frameGeometry())) << Shown(viewer->frameGeometry());
        // in the middle, but for the frame
        EXPECT_LE((viewer->frameGeometry().center() - screen.center()).manhattanLength(), 10);

        viewer->hide();
        viewer->move(c.movedTo);
        viewer->ShowDocument(*Document("Read me"));
        EXPECT_TRUE(screen.contains(viewer->frameGeometry())) << Shown(viewer->frameGeometry());
    }
    vardomel::ScreenSeam::Install({});
}

TEST_F(ViewerWindowTest, EscapeClosesTheViewerWhereverTheFocusIs)
{
    for (const char* focus : {"frmBrlndVewer", "rtfView"}) {
        viewer->ShowDocument(*Document("Read me"));
        ASSERT_TRUE(viewer->isVisible());
        QWidget* target = viewer->objectName() == QLatin1String(focus)
                              ? viewer.get()
                              : viewer->findChild<QWidget*>(QLatin1String(focus));
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(viewer->isVisible()) << focus;
    }
}

TEST_F(ViewerWindowTest, ShowsTextAndRichTextInTheTextPane)
{
    viewer->ShowDocument(*Document("Read me"));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(RichTextShown());
    EXPECT_FALSE(PictureShown());
    EXPECT_TRUE(ShownText().startsWith("Norda Trading Ltd - document archive"))
        << ShownText().toStdString();

    viewer->ShowDocument(*Document("Supply contract"));
    EXPECT_TRUE(RichTextShown());
    EXPECT_TRUE(ShownText().contains("Supply contract (draft 3)")) << ShownText().toStdString();
    EXPECT_FALSE(ShownText().contains("Arial")) << "the font table is not text";
}

TEST_F(ViewerWindowTest, ShowsTheThumbnailOfAPictureAtEachScale)
{
    viewer->ShowDocument(*Document("Office photo"));
    ASSERT_TRUE(PictureShown());
    EXPECT_FALSE(RichTextShown());
    EXPECT_EQ(viewer->Converter().PictureKind, TConver2Bmp::BitmapPicture);
    EXPECT_EQ(viewer->ShownPicture().size(), QSize(64, 48)); // the thumbnail wins
    const QSize box = viewer->findChild<QScrollArea*>("pnlImgBrlnd")->size();
    for (int scale : {0, 1, 2, 3, 4}) {
        viewer->findChild<QRadioButton*>(QStringLiteral("rpScale%1").arg(scale))->click();
        EXPECT_EQ(viewer->Scale(), scale);
        EXPECT_EQ(PictureBounds(), vardomel::PictureRectangle(scale, {64, 48}, box))
            << "scale " << scale;
    }
    // "Prop." fills the room the window leaves in one direction.
    EXPECT_TRUE(PictureBounds().width() == box.width() - 14 ||
                PictureBounds().height() == box.height() - 14);
    EXPECT_GT(PictureBounds().width(), 64);
}

TEST_F(ViewerWindowTest, ShowsTheBodyWhenTheThumbnailHasNoViewer)
{
    Document("Office photo")->ThumbExtension = ".bmp"; // no registration for it
    viewer->ShowDocument(*Document("Office photo"));
    EXPECT_EQ(viewer->ShownPicture().size(), QSize(320, 240));
}

TEST_F(ViewerWindowTest, DamagedOrUnknownBodiesShowTheDefaultPicture)
{
    // A truncated JPEG body and thumbnail.
    const TDOCUMENT photo = *Document("Office photo");
    const QString body = BodyFileOf(photo.DOCID);
    WriteFile(body, ReadFile(body).left(400));
    Document("Office photo")->ThumbSize = 0;
    viewer->ShowDocument(*Document("Office photo"));
    EXPECT_TRUE(PictureShown());
    EXPECT_EQ(viewer->Converter().PictureKind, TConver2Bmp::NoPicture);
    EXPECT_EQ(viewer->ShownPicture(), viewer->DefaultPicture());

    // A rich text file that never closes its groups.
    const TDOCUMENT contract = *Document("Supply contract");
    WriteFile(BodyFileOf(contract.DOCID), "{\\rtf1 {\\b unfinished");
    viewer->ShowDocument(contract);
    EXPECT_TRUE(PictureShown());
    EXPECT_FALSE(RichTextShown());
    EXPECT_EQ(viewer->ShownPicture(), viewer->DefaultPicture());

    // A type nobody registered.
    FreeShowTypeList(cache().ShowTypeCache);
    viewer->ShowDocument(*Document("Read me"));
    EXPECT_TRUE(PictureShown());
    EXPECT_EQ(viewer->ShownPicture(), viewer->DefaultPicture());
}

TEST_F(ViewerWindowTest, ViewWithStartsTheChosenViewerOnACopyOfTheBody)
{
    const QString program = RecordingProgram();
    Register(201, ".TXT", 703, program, "Recorder", 1, cache().HostName);
    const TDOCUMENT readMe = *Document("Read me");
    Select(readMe);
    const std::vector<ShowTypeEntry> entries = viewer->ListShowTypes(readMe, 1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Text, "RECORDER");

    viewer->OpenAsShowType(readMe.DOCID, 1, 201, 1);
    const QStringList arguments = RecordedArguments();
    ASSERT_EQ(arguments.size(), 2) << arguments.join('|').toStdString();
    EXPECT_EQ(arguments[0], "1");
    EXPECT_TRUE(arguments[1].endsWith("/Atmp/ASHtmp.txt", Qt::CaseInsensitive))
        << arguments[1].toStdString();
    EXPECT_EQ(ReadFile(arguments[1]), ReadFile(BodyFileOf(readMe.DOCID)));
    EXPECT_FALSE(viewer->isVisible()) << "the program shows it, not the viewer";
    EXPECT_EQ(ReadDocument(readMe.DOCID).DOCLIFESTUS, readMe.DOCLIFESTUS);
}

TEST_F(ViewerWindowTest, ARemovedViewerStartsAndShowsNothing)
{
    Register(201, ".TXT", 703, disk.filePath("gone"), "Gone", 1, cache().HostName);
    const TDOCUMENT readMe = *Document("Read me");
    Select(readMe);
    viewer->OpenAsShowType(readMe.DOCID, 1, 201, 1);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_TRUE(Messages.empty());
}

} // namespace

namespace {

TEST_F(ViewerTest, TheDemoArchiveShowsItsDocumentsInTheBuiltInViewer)
{
    cache().ReloadShowTypes();
    for (const auto& [code, part, kind] :
         {std::tuple{"Read me", BodyPart, int(ShowRichText)},
          std::tuple{"Supply contract", BodyPart, int(ShowRichText)},
          std::tuple{"Office photo", ThumbnailPart, 4}}) {
        const QuickViewChoice chosen =
            ChooseQuickView(cache().ShowTypeCache, cache().HostName, *Document(code));
        EXPECT_EQ(chosen.Part, part) << code;
        EXPECT_EQ(chosen.Choice.Kind, kind) << code;
    }
    const TSHOWTYPE* text = DefaultShowType(cache().ShowTypeCache, cache().HostName, ".txt");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->SHEDEDITOR.str().startsWith('/')) << "the editor is a program's path";
}

} // namespace
