#include "client/common/About.h"
#include "data/About.h"
#include "platform/ui/formtranslation.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AboutWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProductIdentity identity = ProductIdentity::Client();
        holder.FormCreate(home.path(), identity);
        holder.ProductCaption = QStringLiteral("Vardomel @ Orvelle");
    }
    void TearDown() override { vardomel::InstallFormTranslator({}); }

    template <typename T> T* Child(const TAboutBoxForm& form, const char* name)
    {
        T* child = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString LabelText(const TAboutBoxForm& form, const char* name)
    {
        QLabel* label = Child<QLabel>(form, name);
        return label ? label->text() : QString();
    }

    QTemporaryDir home;
    TAboutBox holder;
};

TEST_F(AboutWindowTest, ShowingFillsCaptionAndLabelsFromTheHolder)
{
    TAboutBoxForm form(holder);
    EXPECT_EQ(form.objectName(), "AboutBox");
    EXPECT_EQ(form.windowTitle(), "About");

    form.show();

    EXPECT_EQ(form.windowTitle(), "Vardomel @ Orvelle");
    EXPECT_EQ(LabelText(form, "ProductName"), "Product \"Vardomel\"");
    EXPECT_EQ(LabelText(form, "Version"), "Version \"Vardomel @ Orvelle\"");
    EXPECT_EQ(LabelText(form, "Comments"), "v.303/5");
    EXPECT_EQ(LabelText(form, "Copyright"), TAboutBoxForm::CopyrightNotice());
    EXPECT_FALSE(TAboutBoxForm::CopyrightNotice().contains('\n'));
}

TEST_F(AboutWindowTest, EveryShowingReadsTheHolderAgain)
{
    TAboutBoxForm form(holder);
    form.show();
    form.hide();
    holder.ProductCaption = QStringLiteral("Vardomel Administration @ Orvelle");

    form.show();

    EXPECT_EQ(form.windowTitle(), "Vardomel Administration @ Orvelle");
    EXPECT_EQ(LabelText(form, "Version"), "Version \"Vardomel Administration @ Orvelle\"");
    EXPECT_EQ(LabelText(form, "ProductName"), "Product \"Vardomel\"");
}

TEST_F(AboutWindowTest, SizeFollowsThePicture)
{
    TAboutBoxForm form(holder);
    QLabel* picture = Child<QLabel>(form, "imgSplash");
    ASSERT_NE(picture, nullptr);
    const QSize pictureSize = picture->pixmap().size();
    EXPECT_EQ(pictureSize, QSize(354, 218));

    form.show();

    EXPECT_EQ(form.height(), pictureSize.height() + 167);
    EXPECT_EQ(form.width(), pictureSize.width() + 10);
    QFrame* firstPanel = Child<QFrame>(form, "pnlStatPanel0");
    ASSERT_NE(firstPanel, nullptr);
    EXPECT_EQ(firstPanel->width(), (form.width() - 100) / 2);
}

TEST_F(AboutWindowTest, ComponentsCarryTheirNames)
{
    TAboutBoxForm form(holder);
    for (const char* name : {"SeSkinForm1", "SeSkinPanel2", "SeSkinPanel3", "pnlStat"})
        Child<QWidget>(form, name);
    QWidget* panel2 = Child<QWidget>(form, "SeSkinPanel2");
    QWidget* panel3 = Child<QWidget>(form, "SeSkinPanel3");
    ASSERT_TRUE(panel2 && panel3);
    EXPECT_NE(panel2->findChild<QLabel*>("imgSplash"), nullptr);
    for (const char* name : {"ProductName", "Copyright", "Version", "Comments"})
        EXPECT_NE(panel3->findChild<QLabel*>(name), nullptr) << name;
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(AboutWindowTest, ExitClosesWithOk)
{
    TAboutBoxForm form(holder);
    form.show();
    QPushButton* exit = Child<QPushButton>(form, "btnCancel");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), "Exit");
    EXPECT_EQ(exit->toolTip(), "Close");
    QWidget* secondPanel = Child<QWidget>(form, "pnlStatPanel1");
    EXPECT_EQ(exit->parentWidget(), secondPanel);

    exit->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AboutWindowTest, TranslationRunsAfterTheTextsAreSet)
{
    QString versionSeenByTranslation;
    vardomel::InstallFormTranslator([&](QWidget& window) {
        versionSeenByTranslation = window.findChild<QLabel*>("Version")->text();
        window.findChild<QLabel*>("ProductName")->setText(QStringLiteral("Produit"));
    });
    TAboutBoxForm form(holder);

    form.show();

    EXPECT_EQ(versionSeenByTranslation, "Version \"Vardomel @ Orvelle\"");
    EXPECT_EQ(LabelText(form, "ProductName"), "Produit");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
