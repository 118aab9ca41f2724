// The service plans window on the demo archive, which offers one plan: "Standard plan",
// 5 users, quota 50, rate "120".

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

class PlanWindowTest : public BillingWindowTest
{
protected:
    void SetUp() override
    {
        AdminWindowTest::SetUp();
        Enter();
    }

    // ADMIN logs on and opens the window.
    void Enter()
    {
        LogOnAsAdmin();
        OpenWindow();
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
        for (int column = 0; item && column < item->columnCount(); ++column)
            cells << item->text(column);
        return cells;
    }

    int RowCount() const { return Control<QTreeWidget>("lvwPlans")->topLevelItemCount(); }

    void SelectRow(int index)
    {
        auto* list = Control<QTreeWidget>("lvwPlans");
        list->setCurrentItem(list->topLevelItem(index));
    }

    std::unique_ptr<TfrmPlanEdit> Plans;
};

TEST_F(PlanWindowTest, ListsThePlansAndShowsTheSelectedOne)
{
    EXPECT_EQ(Plans->size(), TfrmPlanEdit::FixedSize);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Plans->SelectedPlan().DOCID, -1);
    EXPECT_EQ(Control<QSpinBox>("edUsedsCnt")->value(), 1);
    SelectRow(0);
    EXPECT_EQ(Plans->SelectedPlan().DOCCODELOCAL.str(), "Standard plan");
    EXPECT_EQ(Control<QLineEdit>("edName")->text(), "Standard plan");
    EXPECT_EQ(Control<QSpinBox>("edQuota")->value(), 50);
    EXPECT_EQ(Control<QSpinBox>("edRate")->value(), 120);
    EXPECT_EQ(Control<QSpinBox>("edUsedsCnt")->value(), 5);
}

TEST_F(PlanWindowTest, NewPlanIsStoredListedAndSelected)
{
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
    ASSERT_EQ(RowCount(), 2);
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
    SelectRow(0);
    const int id = Plans->SelectedPlan().DOCID;
    Fill("Standard plan", 60, 130, 7);
    Click("btnEdit");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Plans->SelectedPlan().DOCID, id);
    const auto stored = StoredDocument(id);
    EXPECT_EQ(stored.at("DOCEXTNID"), "60");
    EXPECT_EQ(stored.at("DOCNAMELOCAL"), "130");
    EXPECT_EQ(stored.at("DOCSUCSORID"), "7");
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(PlanWindowTest, DeletingAPlanRemovesItAndLeavesNothingSelected)
{
    Fill("Basic", 50, 20, 5);
    Click("btnNewFolder");
    const int id = Plans->SelectedPlan().DOCID;
    ASSERT_GT(id, 0);
    Click("btnDeleteFLD");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(StoredDocument(id).empty());
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Plans->SelectedPlan().DOCID, -1);
    EXPECT_TRUE(Control<QLineEdit>("edName")->text().isEmpty());
}

// The demo's plan renumbered 100 on disk before the program starts: the template of new
// domains' profile documents.
class TemplatePlanTest : public PlanWindowTest
{
protected:
    void SetUp() override
    {
        StartInSetUp = false;
        AdminWindowTest::SetUp();
        vardomel::Table table;
        QString error;
        const QString path = Dir.filePath("DBfiles/DOCUMENTS.xml");
        ASSERT_TRUE(table.LoadFromFile(path, &error));
        ASSERT_LT(table.FindFirst(table.RequireField(u"DOCID"), 100), 0);
        const int plan = table.FindFirst(table.RequireField(u"DOCFOLDID"), 100);
        ASSERT_GE(plan, 0);
        table.SetInteger(plan, table.RequireField(u"DOCID"), 100);
        ASSERT_TRUE(table.SaveToFile(path, &error));
        StartProgram();
        Enter();
    }
};

TEST_F(TemplatePlanTest, IsNeverDeleted)
{
    SelectRow(0);
    ASSERT_EQ(Plans->SelectedPlan().DOCID, 100);
    Click("btnDeleteFLD");
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(StoredDocument(100).empty());
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Plans->SelectedPlan().DOCID, 100);
}

TEST_F(PlanWindowTest, ARateThatIsNoWholeNumberShowsZero)
{
    SelectRow(0);
    const int id = Plans->SelectedPlan().DOCID;
    ASSERT_GT(Dbpack->UpdateDocument(Cache->CurrentEmployee.EMPID, id, 100, 301, 50,
                                     "Standard plan", "12.5", 1, 1500, 5),
              0);
    Cache->LoadSessionData();
    Plans.reset();
    OpenWindow();
    SelectRow(0);
    EXPECT_EQ(Control<QSpinBox>("edRate")->value(), 0);
    EXPECT_EQ(Control<QSpinBox>("edQuota")->value(), 50);
}

TEST_F(PlanWindowTest, UpdateWithoutASelectedPlanShowsAnErrorAndChangesNothing)
{
    Fill("Ghost", 10, 10, 1);
    Click("btnEdit");
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(Row(0).first(), "Standard plan");
}

} // namespace
