// The service plans window on the demo archive, which offers two plans: plan 100 "Domain
// profile" (3 users, quota 100, rate "40"), the template of new domains, and "Standard plan"
// (5 users, quota 50, rate "120").

#include "tests/billingwindows/billingfixture.h"

#include "admin/ufrmPlanEdit.h"
#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "platform/core/messageseam.h"
#include "platform/dataset/table.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

using vardomel::admin::TfrmPlanEdit;

namespace {

// Each test starts with ADMIN logged on and the plans window open; Plans holds the window and is
// released before the base teardown.
class PlanWindowTest : public BillingWindowTest
{
protected:
    void SetUp() override
    {
        AdminWindowTest::SetUp();
        Enter();
    }

    // ADMIN logs on and opens the window; boxes are recorded and answered OK.
    void Enter()
    {
        LogOnAsAdmin();
        // The seam takes the place of real message boxes: each box's text, type and buttons are
        // appended to Boxes and answered OK, so no dialog blocks the test.
        vardomel::MessageBoxSeam::Install([this](const QString& text, int type, int buttons) {
            Boxes.push_back({text, type, buttons});
            return int(vardomel::MessageBoxSeam::AnswerOk);
        });
        OpenWindow();
        // Boxes raised while opening are dropped, so each test sees only its own.
        Boxes.clear();
    }

    void TearDown() override
    {
        Plans.reset();
        AdminWindowTest::TearDown();
    }

    void OpenWindow()
    {
        const vardomel::ProgramObjects& program = vardomel::Program();
        Plans = std::make_unique<TfrmPlanEdit>(*program.frmArchParameters, *program.LvwSubs);
        Plans->show();
    }

    template <typename T> T* Control(const char* name) const
    {
        // Returns null for an unknown name; callers then act on null.
        return Plans->findChild<T*>(QLatin1String(name));
    }

    void Click(const char* name)
    {
        QTest::mouseClick(Control<QAbstractButton>(name), Qt::LeftButton);
    }

    void Fill(const QString& name, int quota, int rate, int users)
    {
        Control<QLineEdit>("edName")->setText(name);
        Control<QSpinBox>("edQuota")->setValue(quota);
        Control<QSpinBox>("edRate")->setValue(rate);
        Control<QSpinBox>("edUsedsCnt")->setValue(users);
    }

    QStringList Row(int index) const
    {
        QStringList cells;
        const QTreeWidgetItem* item = Control<QTreeWidget>("lvwPlans")->topLevelItem(index);
        // Yields no cells when the list has no row at index.
        for (int column = 0; item && column < item->columnCount(); ++column)
            cells << item->text(column);
        return cells;
    }

    int RowCount() const { return Control<QTreeWidget>("lvwPlans")->topLevelItemCount(); }

    // Selects the row whose first column is name, as a click does.
    void SelectPlan(const QString& name)
    {
        auto* list = Control<QTreeWidget>("lvwPlans");
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 0);
        // Exactly one row must match; setCurrentItem then makes it current, and the tests read it
        // back through SelectedPlan and the edit fields.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setCurrentItem(found.first());
    }

    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < RowCount(); ++row)
            names << Row(row).value(0);
        // Sorted so comparisons do not depend on the list's order.
        names.sort();
        return names;
    }

    std::unique_ptr<TfrmPlanEdit> Plans;
};

TEST_F(PlanWindowTest, ListsThePlansAndShowsTheSelectedOne)
{
    EXPECT_EQ(Plans->size(), TfrmPlanEdit::FixedSize);
    EXPECT_EQ(Names(), QStringList({"Domain profile", "Standard plan"}));
    // Nothing is selected at first: DOCID is -1 and the users box shows 1.
    EXPECT_EQ(Plans->SelectedPlan().DOCID, -1);
    EXPECT_EQ(Control<QSpinBox>("edUsedsCnt")->value(), 1);
    SelectPlan("Standard plan");
    EXPECT_EQ(Plans->SelectedPlan().DOCCODELOCAL.str(), "Standard plan");
    EXPECT_EQ(Control<QLineEdit>("edName")->text(), "Standard plan");
    EXPECT_EQ(Control<QSpinBox>("edQuota")->value(), 50);
    EXPECT_EQ(Control<QSpinBox>("edRate")->value(), 120);
    EXPECT_EQ(Control<QSpinBox>("edUsedsCnt")->value(), 5);
}

TEST_F(PlanWindowTest, NewPlanIsStoredListedAndSelected)
{
    // The name with spaces around it is stored as "Basic"; the new plan goes under folder 100 with
    // kind 301 and life status 1500, and is listed third and selected, with quota "50 M" and rate
    // "$20.00".
    Fill("  Basic ", 50, 20, 5);
    Click("btnNewFolder");
    EXPECT_TRUE(Boxes.empty());
    const int id = Plans->SelectedPlan().DOCID;
    ASSERT_GT(id, 0);
    const auto stored = StoredDocument(id);
    EXPECT_EQ(stored.at("DOCCODELOCAL"), "Basic");
    EXPECT_EQ(stored.at("DOCEXTNID"), "50");
    EXPECT_EQ(stored.at("DOCNAMELOCAL"), "20");
    EXPECT_EQ(stored.at("DOCSUCSORID"), "5");
    EXPECT_EQ(stored.at("DOCFOLDID"), "100");
    EXPECT_EQ(stored.at("DOCKINDID"), "301");
    EXPECT_EQ(stored.at("DOCLIFESTUS"), "1500");
    ASSERT_EQ(RowCount(), 3);
    const QTreeWidgetItem* current = Control<QTreeWidget>("lvwPlans")->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isSelected());
    QStringList cells;
    for (int column = 0; column < current->columnCount(); ++column)
        cells << current->text(column);
    EXPECT_TRUE(cells.contains("Basic")) << cells.join('|').toStdString();
    EXPECT_TRUE(cells.contains("50 M")) << cells.join('|').toStdString();
    EXPECT_TRUE(cells.contains("$20.00")) << cells.join('|').toStdString();
}

TEST_F(PlanWindowTest, UpdateRewritesTheSelectedPlanOnly)
{
    SelectPlan("Standard plan");
    const int id = Plans->SelectedPlan().DOCID;
    Fill("Standard plan", 60, 130, 7);
    Click("btnEdit");
    EXPECT_TRUE(Boxes.empty());
    // The update keeps the plan's DOCID, while plan 100's quota stays 100.
    EXPECT_EQ(Plans->SelectedPlan().DOCID, id);
    const auto stored = StoredDocument(id);
    EXPECT_EQ(stored.at("DOCEXTNID"), "60");
    EXPECT_EQ(stored.at("DOCNAMELOCAL"), "130");
    EXPECT_EQ(stored.at("DOCSUCSORID"), "7");
    EXPECT_EQ(StoredDocument(100).at("DOCEXTNID"), "100");
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(PlanWindowTest, DeletingAPlanRemovesItWithoutAQuestionAndLeavesNothingSelected)
{
    Fill("Basic", 50, 20, 5);
    Click("btnNewFolder");
    const int id = Plans->SelectedPlan().DOCID;
    ASSERT_GT(id, 0);

    Click("btnDeleteFLD");
    // Deleting raises no question; the document is gone, two rows remain, nothing is selected and
    // the name field is cleared.
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text.toStdString();
    EXPECT_TRUE(StoredDocument(id).empty());
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Plans->SelectedPlan().DOCID, -1);
    EXPECT_TRUE(Control<QLineEdit>("edName")->text().isEmpty());
}

TEST_F(PlanWindowTest, TheTemplatePlanIsShownAndEditedButNeverDeleted)
{
    namespace Box = vardomel::MessageBoxSeam;
    SelectPlan("Domain profile");
    ASSERT_EQ(Plans->SelectedPlan().DOCID, 100);
    EXPECT_EQ(Control<QSpinBox>("edQuota")->value(), 100);
    EXPECT_EQ(Control<QSpinBox>("edRate")->value(), 40);
    EXPECT_EQ(Control<QSpinBox>("edUsedsCnt")->value(), 3);

    // Plan 100 may be renamed and changed; the refusal to delete it below quotes the new name,
    // Starter.
    Fill("Starter", 80, 45, 4);
    Click("btnEdit");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Plans->SelectedPlan().DOCID, 100);
    auto stored = StoredDocument(100);
    EXPECT_EQ(stored.at("DOCCODELOCAL"), "Starter");
    EXPECT_EQ(stored.at("DOCEXTNID"), "80");
    EXPECT_EQ(stored.at("DOCNAMELOCAL"), "45");
    EXPECT_EQ(stored.at("DOCSUCSORID"), "4");

    Click("btnDeleteFLD");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Plan \"Starter\" is copied into the profile of every new domain "
                             "and may not be removed.");
    EXPECT_EQ(Boxes[0].Type, Box::Error);
    EXPECT_FALSE(StoredDocument(100).empty());
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Plans->SelectedPlan().DOCID, 100);

    // Nor through the archive operations, whoever asks.
    Boxes.clear();
    // The archive operation refuses too, returning -1, and ShowError turns that result into the
    // same message.
    const int result = Dbpack->DeleteDocument(Cache->CurrentEmployee.EMPID, 100, 2);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(StoredDocument(100).empty());
    Dbpack->ShowError(result);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Plan \"Starter\" is copied into the profile of every new domain "
                             "and may not be removed.");
}

TEST_F(PlanWindowTest, ARateThatIsNoWholeNumberShowsZero)
{
    SelectPlan("Standard plan");
    const int id = Plans->SelectedPlan().DOCID;
    // Rewrites the plan with the rate text "12.5"; after reloading session data and reopening, the
    // rate box shows 0 while the quota still reads 50.
    ASSERT_GT(Dbpack->UpdateDocument(Cache->CurrentEmployee.EMPID, id, 100, 301, 50,
                                     "Standard plan", "12.5", 1, 1500, 5),
              0);
    Cache->LoadSessionData();
    Plans.reset();
    OpenWindow();
    SelectPlan("Standard plan");
    EXPECT_EQ(Control<QSpinBox>("edRate")->value(), 0);
    EXPECT_EQ(Control<QSpinBox>("edQuota")->value(), 50);
}

TEST_F(PlanWindowTest, UpdateWithoutASelectedPlanShowsAnErrorAndChangesNothing)
{
    Fill("Ghost", 10, 10, 1);
    // With no plan selected, Update raises one box and Ghost is not added to the list.
    Click("btnEdit");
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Names(), QStringList({"Domain profile", "Standard plan"}));
}

} // namespace
