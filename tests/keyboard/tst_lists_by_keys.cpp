// The lists and trees answer the keys on the row the frame shows: Space selects the current
// row and stays on it, a list taking the focus selects its current row, and Return then acts
// on that row, also where the first column's captions are numbers padded with blanks.

#include "tests/languages/programinlanguage.h"

#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "platform/ui/twopicturetree.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds six item views, each with a selection mode, and runs every keyboard test once for each of
// them. Each view is filled with the same three rows, a blank-padded number caption and a name,
// and sits below a line edit in a window. The fixture records the row of each activated signal.
// Each test sets a current row, sends Tab, Space, Return or typed text, and then compares the
// current row, the sorted selected rows and the activations. A separate test drives the client
// program's document list in the same way.
const QStringList kCaptions = {QStringLiteral("  1"), QStringLiteral("  2"), QStringLiteral("  3")};
const QStringList kNames = {QStringLiteral("Read me"), QStringLiteral("Office photo"),
                            QStringLiteral("Office plan")};

// One parameter of the suite: Name labels the test, Mode goes to setSelectionMode in SetUp, and
// Make creates and fills the view as a child of the window it is given.
struct ListKind
{
    std::string Name;
    QAbstractItemView::SelectionMode Mode;
    std::function<QAbstractItemView*(QWidget& parent)> Make;
};

// GoogleTest finds this overload by argument lookup, so failure messages print the kind's name
// instead of its raw bytes.
void PrintTo(const ListKind& kind, std::ostream* out)
{
    *out << kind.Name;
}

// Each row gets its caption in column 0 through AddItem, with no parent item and the pair {1, row
// + 1} (so {1, 1} for row 0), and its name in column 1.
QAbstractItemView* NewTwoPictureTree(QWidget& parent)
{
    auto* tree = new vardomel::TwoPictureTree(&parent);
    tree->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Name")});
    for (int row = 0; row < kCaptions.size(); ++row)
        tree->AddItem(nullptr, kCaptions[row], {1, row + 1})->setText(1, kNames[row]);
    return tree;
}

// The same two columns in a plain QTreeWidget, so its results can be set beside TwoPictureTree's.
QAbstractItemView* NewTreeWidget(QWidget& parent)
{
    auto* tree = new QTreeWidget(&parent);
    tree->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Name")});
    for (int row = 0; row < kCaptions.size(); ++row)
        new QTreeWidgetItem(tree, {kCaptions[row], kNames[row]});
    return tree;
}

// This view has one column with captions only, so the search test skips it.
QAbstractItemView* NewListWidget(QWidget& parent)
{
    auto* list = new QListWidget(&parent);
    list->addItems(kCaptions);
    return list;
}

QAbstractItemView* NewTable(QWidget& parent)
{
    auto* table = new QTableWidget(static_cast<int>(kCaptions.size()), 2, &parent);
    for (int row = 0; row < kCaptions.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(kCaptions[row]));
        table->setItem(row, 1, new QTableWidgetItem(kNames[row]));
    }
    // With no edit triggers, keys go to selection and search instead of opening an editor on a
    // cell.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

// A tree over a model, as the data grid shows its rows.
QAbstractItemView* NewModelTree(QWidget& parent)
{
    auto* view = new QTreeView(&parent);
    // The model is a child of the view, so it is deleted with the view.
    auto* model = new QStandardItemModel(view);
    for (int row = 0; row < kCaptions.size(); ++row)
        model->appendRow({new QStandardItem(kCaptions[row]), new QStandardItem(kNames[row])});
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

// The two TwoPictureTree entries differ only in selection mode; ListWidget is the one other kind
// that runs with SingleSelection.
std::vector<ListKind> Lists()
{
    return {
        {"TwoPictureTreeExtended", QAbstractItemView::ExtendedSelection, NewTwoPictureTree},
        {"TwoPictureTreeSingle", QAbstractItemView::SingleSelection, NewTwoPictureTree},
        {"TreeWidget", QAbstractItemView::ExtendedSelection, NewTreeWidget},
        {"ListWidget", QAbstractItemView::SingleSelection, NewListWidget},
        {"Table", QAbstractItemView::ExtendedSelection, NewTable},
        {"ModelTree", QAbstractItemView::ExtendedSelection, NewModelTree},
    };
}

// window_ owns every widget made in SetUp, so before_ and view_ are plain pointers that the window
// deletes.
class ListsByKeys : public ::testing::TestWithParam<ListKind>
{
protected:
    // The line edit is added before the view, so Tab from it moves the focus into the view. The
    // focus is put on the line edit last, after the window is active, so each test starts with the
    // view unfocused.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        before_ = new QLineEdit(&window_);
        layout->addWidget(before_);
        view_ = GetParam().Make(window_);
        view_->setSelectionMode(GetParam().Mode);
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        layout->addWidget(view_);
        // Only the row is kept, so activation from any column counts the same.
        QObject::connect(view_, &QAbstractItemView::activated, [this](const QModelIndex& index) {
            activatedRows_.push_back(index.row());
        });
        window_.show();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        before_->setFocus();
    }

    // A current row the frame shows, with nothing selected, as a list is left after a fill.
    void MakeCurrentUnselected(int row)
    {
        // The Clear flag empties the selection while it moves the current index to column 0 of the
        // row.
        view_->selectionModel()->setCurrentIndex(view_->model()->index(row, 0),
                                                 QItemSelectionModel::Clear);
    }

    // selectedRows gives one index per fully selected row. Sorting makes the comparison
    // independent of the order of selection.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex& index : view_->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Gives -1 when there is no current index.
    int CurrentRow() const { return view_->currentIndex().row(); }

    QWidget window_;
    QLineEdit* before_ = nullptr;
    QAbstractItemView* view_ = nullptr;
    std::vector<int> activatedRows_;
};

TEST_P(ListsByKeys, TabIntoTheListSelectsTheRowTheFrameShows)
{
    MakeCurrentUnselected(1);
    QTest::keyClick(before_, Qt::Key_Tab);
    ASSERT_TRUE(view_->hasFocus());
    // A zero wait runs the events that the focus change posted, before the checks read the
    // selection.
    QTest::qWait(0);
    EXPECT_EQ(CurrentRow(), 1);
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
}

TEST_P(ListsByKeys, SpaceSelectsTheCurrentRowAndReturnActsOnIt)
{
    MakeCurrentUnselected(0);
    view_->setFocus();
    QTest::qWait(0);
    // This removes the selection that taking the focus made, so the first Space has to select the
    // row by itself.
    view_->selectionModel()->clearSelection();

    // Three presses show that Space never toggles the row off again and never moves the current
    // row.
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(view_, Qt::Key_Space);
        EXPECT_EQ(CurrentRow(), 0) << "Space number " << press + 1;
        EXPECT_EQ(SelectedRows(), std::vector<int>{0}) << "Space number " << press + 1;
    }
    QTest::keyClick(view_, Qt::Key_Return);
    EXPECT_EQ(activatedRows_, std::vector<int>{0});
}

TEST_P(ListsByKeys, SpaceWithoutACurrentRowSelectsTheFirstAndStaysThere)
{
    view_->setFocus();
    QTest::qWait(0);
    // An invalid index leaves no current row, so CurrentRow is -1 before the first press.
    view_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(view_, Qt::Key_Space);
        EXPECT_EQ(CurrentRow(), 0) << "Space number " << press + 1;
        EXPECT_EQ(SelectedRows(), std::vector<int>{0}) << "Space number " << press + 1;
    }
}

// A blank typed while a search goes on belongs to the search; a number typed first does not
// reach a caption behind its padding blanks, so the current row stays.
TEST_P(ListsByKeys, ABlankWithinATypedSearchStillSearches)
{
    // This is false only for ListWidget, the one view with a single column.
    const bool namesInSecondColumn = view_->model()->columnCount() > 1;
    if (!namesInSecondColumn)
        GTEST_SKIP() << "one column of numbers only";
    view_->setFocus();
    // The search starts in column 1, so it compares the names. "office" first reaches row 1,
    // "Office photo"; the blank and "pl" then make "office pl", which only row 2, "Office plan",
    // matches. This holds only if the blank extends the search rather than acting as Space.
    view_->setCurrentIndex(view_->model()->index(0, 1));
    QTest::keyClicks(view_, QStringLiteral("office pl"));
    EXPECT_EQ(CurrentRow(), 2);
}

// The generator appends Name to each test name, so the names must stay distinct and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryKindOfList, ListsByKeys, ::testing::ValuesIn(Lists()),
                         [](const auto& info) { return info.param.Name; });

// In the client's document list the first row is current once the folder is open: Tab into
// the list and Space keep it the document the program works on.
TEST(DocumentListByKeys, SpaceKeepsTheDocumentTheFrameShows)
{
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.LogOn("MANAGER", "keller1");
    ASSERT_TRUE(program.SelectDemoFolder());
    auto* documents = program.MainWindow().findChild<vardomel::TwoPictureTree*>("lvwDocs");
    ASSERT_NE(documents, nullptr);
    ASSERT_GE(documents->topLevelItemCount(), 1);
    QTreeWidgetItem* first = documents->topLevelItem(0);
    // The first item becomes current with the selection emptied, as the test's own comment
    // describes after the folder opens.
    documents->setCurrentItem(first, 0, QItemSelectionModel::Clear);
    program.MainWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.MainWindow()));
    // TabFocusReason gives the focus the same reason as a Tab press from a neighbouring control.
    documents->setFocus(Qt::TabFocusReason);
    QTest::qWait(0);
    EXPECT_TRUE(first->isSelected());

    QTest::keyClick(documents, Qt::Key_Space);
    QTest::keyClick(documents, Qt::Key_Space);
    EXPECT_EQ(documents->currentItem(), first);
    EXPECT_EQ(documents->selectedItems(), QList<QTreeWidgetItem*>{first});
    // The program's current document must still have the key of the first item after the two Space
    // presses.
    EXPECT_EQ(vardomel::Program().frmArchParameters->CurrentDocument.DOCID,
              vardomel::TwoPictureTree::KeyOf(first).Id);
}

} // namespace
