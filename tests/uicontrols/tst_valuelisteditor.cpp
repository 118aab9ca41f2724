/*
 * Drives a ValueListEditor through real Qt key and mouse events and checks its signals, its stored
 * values and where the focus goes. ValueListEditorTest builds a six-row editor and records every
 * Validate and EditButtonClicked emission in vectors. Its helpers open a cell editor with F2, find
 * the visible editor among the grid viewport's direct children, and flush queued calls and
 * deferred deletes, so results can be read straight after Enter. ValueListEditorFocusTest places
 * the editor between two line edits in an active window. It walks Tab and Backtab presses and
 * records each stop as a field's object name or as the grid's current "row,column". Every widget
 * here needs a QApplication to exist before the tests run.
 */
#include "platform/ui/valuelisteditor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using vardomel::ValueEditStyle;
using vardomel::ValueListEditor;
using vardomel::ValueListLine;

namespace {

// One recorded Validate emission; the defaulted operator== lets EXPECT_EQ compare a recorded call
// with an expected one field by field.
struct Validation
{
    int Row;
    int Column;
    QString Text;
    friend bool operator==(const Validation&, const Validation&) = default;
};

// Rows: 0 "Code1" plain, 1 "Code2" plain, 2 "Date" read-only with a button,
// 3 "File" editable with a button, 4 "Level" choosing from a list only, 5 "Kind" with a
// list of proposals.
class ValueListEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.resize(400, 300);
        // The third field of each line is the row data that RowData and Lines() read back, so row
        // 0 carries 101 and row 5 carries 106.
        editor.SetLines({{"Code1", "A", 101},
                         {"Code2", "B", 102},
                         {"Date", "2020-01-01", 103},
                         {"File", "a.txt", 104},
                         {"Level", "Read", 105},
                         {"Kind", "Memo", 106}});
        // Row 2 gets a button and is also read only; EllipsisButtonNamesItsRow relies on this
        // button still reporting its row while the row refuses edits.
        editor.SetEditStyle(2, ValueEditStyle::Ellipsis);
        editor.SetRowReadOnly(2, true);
        editor.SetEditStyle(3, ValueEditStyle::Ellipsis);
        // The true flag restricts the row to its list, so RestrictedPickListOffersOnlyItsValues
        // expects a non-editable combo box; row 5's false flag gives an editable combo that keeps
        // typed text.
        editor.SetPickList(4, {"Read", "Write", "Full"}, true);
        editor.SetPickList(5, {"Memo", "Letter"}, false);
        // The editor must be shown before clicks can be placed at cell positions and before F2 can
        // open a visible editor.
        editor.show();
        // The connections are made after the rows are filled, so both vectors start empty in every
        // test.
        QObject::connect(&editor, &ValueListEditor::Validate,
                         [this](int row, int column, const QString& text) {
                             validations.push_back({row, column, text});
                         });
        QObject::connect(&editor, &ValueListEditor::EditButtonClicked,
                         [this](int row) { buttonRows.push_back(row); });
    }

    QTableWidget* Grid() { return editor.Grid(); }

    // Opens the cell's editor as a user would (F2 on the current cell); nullptr when none.
    QWidget* OpenEditor(int row, int column)
    {
        // SetCurrentCell returns false for a cell that cannot become current, such as a fixed key.
        // Returning here keeps F2 from opening the editor of whatever cell was current before.
        if (!editor.SetCurrentCell(row, column))
            return nullptr;
        // F2 goes to the grid rather than to an item, so it acts on the cell made current just
        // above.
        QTest::keyClick(Grid(), Qt::Key_F2);
        return OpenEditor();
    }

    // The cell editor now open; closed editors are hidden until they are deleted.
    QWidget* OpenEditor()
    {
        // Item views parent their cell editors to the viewport. Looking at direct children only
        // skips widgets inside an editor, such as a combo box's own line edit, and the isVisible
        // check skips editors that are closed but not yet deleted.
        const QList<QWidget*> editors =
            Grid()->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* open : editors) {
            if (open->isVisible())
                return open;
        }
        return nullptr;
    }

    // Enter ends an edit through a queued call; closed editors are deleted later.
    static void Settle()
    {
        // processEvents runs the queued call that ends the edit. Deferred deletions are not run by
        // processEvents at this loop level, so sendPostedEvents deletes the closed editors
        // explicitly.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types into the cell's editor and leaves it with Enter.
    void TypeInto(int row, int column, const QString& text)
    {
        // qobject_cast yields null when the cell opens a combo box, so this helper serves plain
        // and ellipsis rows only. A failed ASSERT here leaves only the helper, not the calling
        // test.
        auto* edit = qobject_cast<QLineEdit*>(OpenEditor(row, column));
        ASSERT_NE(edit, nullptr) << "no line edit for row " << row;
        // Selecting all first makes the typed text replace the old value instead of being inserted
        // into it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
    }

    QPoint CellCentre(int row, int column)
    {
        // The rectangle is in viewport coordinates, which is where the tests send their mouse
        // clicks.
        return Grid()->visualItemRect(Grid()->item(row, column)).center();
    }

    ValueListEditor editor;
    std::vector<Validation> validations;
    std::vector<int> buttonRows;
};

TEST_F(ValueListEditorTest, UserEditRaisesValidateWithRowColumnAndText)
{
    TypeInto(1, ValueListEditor::ValueColumn, "Typed");

    EXPECT_EQ(editor.Value(1), "Typed");
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0], (Validation{1, ValueListEditor::ValueColumn, "Typed"}));
}

// The click on row 1 commits the open edit, so Validate still names row 0 even though the current
// row has moved to 1.
TEST_F(ValueListEditorTest, LeavingTheCellByClickingAnotherRowAlsoValidates)
{
    auto* edit = qobject_cast<QLineEdit*>(OpenEditor(0, ValueListEditor::ValueColumn));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "Moved");
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                      CellCentre(1, ValueListEditor::ValueColumn));

    EXPECT_EQ(editor.CurrentRow(), 1);
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0], (Validation{0, ValueListEditor::ValueColumn, "Moved"}));
}

TEST_F(ValueListEditorTest, ValuesSetInCodeOrLeftUnchangedNeverValidate)
{
    editor.SetValue(0, "X");
    // The lower-case key finds "Code2", so lookup by key ignores case.
    editor.SetValueOf("code2", "Y");
    editor.AppendRow("Extra", "Z");
    editor.InsertRow(0, "First", "W");
    // After InsertRow(0, ...) the row set to "X" by SetValue(0, "X") has moved to row 1, so typing
    // "X" there leaves the value unchanged and must not validate.
    TypeInto(1, ValueListEditor::ValueColumn, "X"); // the same text as before

    EXPECT_TRUE(validations.empty());
    EXPECT_EQ(editor.Value(1), "X");
    EXPECT_EQ(editor.ValueOf("Code2"), "Y");
}

TEST_F(ValueListEditorTest, ValidateHandlerMayRefillTheGrid)
{
    // A window refills its editor after saving the edited value; the editor is closed by then.
    QObject::connect(&editor, &ValueListEditor::Validate, [this](int, int, const QString& text) {
        // Inside the handler no cell editor is visible any more, so Validate is emitted only after
        // the editor has closed and the handler may replace every row.
        EXPECT_EQ(OpenEditor(), nullptr);
        editor.SetLines({{"Saved", text, 1}});
    });

    TypeInto(0, ValueListEditor::ValueColumn, "Fresh");

    // The fixture's own recorder still counts exactly one emission, made before the refill.
    ASSERT_EQ(editor.RowCount(), 1);
    EXPECT_EQ(editor.Value(0), "Fresh");
    EXPECT_EQ(validations.size(), 1u);
}

TEST_F(ValueListEditorTest, ReadOnlyRowsAndFixedKeysRefuseEdits)
{
    EXPECT_TRUE(editor.IsRowReadOnly(2));
    EXPECT_EQ(OpenEditor(2, ValueListEditor::ValueColumn), nullptr);
    // Keys typed at the grid while a read-only row is current do not reach the value.
    QTest::keyClicks(Grid(), "typed");
    EXPECT_EQ(editor.Value(2), "2020-01-01");

    // Keys are fixed unless made editable: their cells cannot even become current.
    EXPECT_FALSE(editor.SetCurrentCell(0, ValueListEditor::KeyColumn));
    EXPECT_EQ(editor.Key(0), "Code1");

    // Clearing the flag makes the same row editable again; the single validation counted
    // afterwards comes from this edit alone.
    editor.SetRowReadOnly(2, false);
    TypeInto(2, ValueListEditor::ValueColumn, "2021-02-02");
    EXPECT_EQ(editor.Value(2), "2021-02-02");
    EXPECT_EQ(validations.size(), 1u);
}

TEST_F(ValueListEditorTest, EditableKeysValidateAndUniqueKeysRefuseDuplicates)
{
    editor.SetKeysEditable(true);
    editor.SetUniqueKeys(true);

    // A key already used by another row is refused silently: the old key stays and Validate is not
    // emitted.
    TypeInto(1, ValueListEditor::KeyColumn, "code1"); // used by row 0, case ignored
    EXPECT_EQ(editor.Key(1), "Code2");
    EXPECT_TRUE(validations.empty());

    TypeInto(1, ValueListEditor::KeyColumn, "Renamed");
    EXPECT_EQ(editor.Key(1), "Renamed");
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0], (Validation{1, ValueListEditor::KeyColumn, "Renamed"}));

    // AppendRow returns -1 for a duplicate key, again ignoring case ("LEVEL" against "Level"), and
    // otherwise returns the new row's index.
    EXPECT_EQ(editor.AppendRow("LEVEL", "dup"), -1);
    EXPECT_FALSE(editor.SetKey(0, "Renamed"));
    // Blank keys are exempt from the uniqueness rule; with six rows the first blank key lands at
    // index 6 and the second at 7.
    EXPECT_EQ(editor.AppendRow("", "blank keys may repeat"), 6);
    EXPECT_EQ(editor.AppendRow("", "blank keys may repeat"), 7);
}

TEST_F(ValueListEditorTest, RestrictedPickListOffersOnlyItsValues)
{
    auto* combo = qobject_cast<QComboBox*>(OpenEditor(4, ValueListEditor::ValueColumn));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "Read");

    // Letters typed into a non-editable combo can only move its choice among the items, so the
    // stored value stays one of the three.
    QTest::keyClicks(combo, "zzz");
    QTest::keyClick(combo, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(QStringList({"Read", "Write", "Full"}).contains(editor.Value(4)));

    combo = qobject_cast<QComboBox*>(OpenEditor(4, ValueListEditor::ValueColumn));
    ASSERT_NE(combo, nullptr);
    // Index 0 is "Read", so one Down in the open list lands on "Write".
    combo->setCurrentIndex(0);
    // An arrow key opens the list and picks nothing; Return in the list picks a value and
    // ends the edit.
    const size_t validated = validations.size();
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(validations.size(), validated);
    EXPECT_EQ(OpenEditor(), combo);
    // These keys go to the popup view itself, which has taken the keyboard once the list is open.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);

    EXPECT_EQ(editor.Value(4), "Write");
    EXPECT_EQ(OpenEditor(), nullptr);
    ASSERT_FALSE(validations.empty());
    EXPECT_EQ(validations.back(), (Validation{4, ValueListEditor::ValueColumn, "Write"}));
}

TEST_F(ValueListEditorTest, OpenPickListAcceptsTypedValues)
{
    auto* combo = qobject_cast<QComboBox*>(OpenEditor(5, ValueListEditor::ValueColumn));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->isEditable());
    // Selecting the combo's text first makes "Invoice" replace "Memo" rather than being appended
    // to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, "Invoice");
    QTest::keyClick(combo, Qt::Key_Return);
    Settle();

    EXPECT_EQ(editor.Value(5), "Invoice");
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0].Text, "Invoice");
}

TEST_F(ValueListEditorTest, EllipsisButtonNamesItsRow)
{
    // With row 0 current, the click shows that a row's button works without that row being
    // current.
    editor.SetCurrentRow(0);
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, editor.EditButtonRect(2).center());
    EXPECT_EQ(buttonRows, std::vector<int>{2});
    // A button press only reports its row; it leaves the value unchanged.
    EXPECT_EQ(editor.Value(2), "2020-01-01");

    // The properties move with the row when a row is inserted above it.
    editor.InsertRow(0, "New", "");
    EXPECT_TRUE(editor.EditButtonRect(2).isEmpty());
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, editor.EditButtonRect(3).center());
    EXPECT_EQ(buttonRows, (std::vector<int>{2, 3}));

    // After the insertion, row 4 is the File row, which has a button, and row 1 is the plain Code1
    // row.
    editor.SetCurrentRow(4);
    QTest::keyClick(Grid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(buttonRows, (std::vector<int>{2, 3, 4}));

    // A plain row has no button.
    editor.SetCurrentRow(1);
    QTest::keyClick(Grid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(buttonRows.size(), 3u);
}

// The keys that open a drop-down press a cell's "..." button too, in the grid and in the open
// cell editor, and the cell's hint names them; other keys and plain rows press nothing.
TEST_F(ValueListEditorTest, F4AndAltDownPressTheEllipsisButtonAsCtrlReturnDoes)
{
    struct Case
    {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Presses;
    };
    // Four combinations are expected to press the button and two near misses, Shift+F4 and Alt+Up,
    // are not.
    const Case cases[] = {
        {Qt::Key_F4, Qt::NoModifier, true},          {Qt::Key_Down, Qt::AltModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, true}, {Qt::Key_Enter, Qt::ControlModifier, true},
        {Qt::Key_F4, Qt::ShiftModifier, false},      {Qt::Key_Up, Qt::AltModifier, false},
    };
    for (const Case& c : cases) {
        // The trace names the key combination in any failure raised inside this loop pass.
        SCOPED_TRACE(QKeySequence(c.Key | c.Modifiers).toString().toStdString());
        buttonRows.clear();
        editor.SetCurrentRow(2);
        QTest::keyClick(Grid(), c.Key, c.Modifiers);
        EXPECT_EQ(buttonRows, c.Presses ? std::vector<int>{2} : std::vector<int>{});
        // Pressing on a plain row must add nothing, so the count stays at what the button row
        // produced.
        editor.SetCurrentRow(1); // a plain row
        QTest::keyClick(Grid(), c.Key, c.Modifiers);
        EXPECT_EQ(buttonRows.size(), c.Presses ? 1u : 0u);
    }

    // Row 3 is editable and has a button; F4 must still press the button while its line edit is
    // open and has the keys.
    auto* edit = qobject_cast<QLineEdit*>(OpenEditor(3, ValueListEditor::ValueColumn));
    ASSERT_NE(edit, nullptr);
    buttonRows.clear();
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_EQ(buttonRows, std::vector<int>{3}) << "F4 in the open editor";

    // The hint of a button row must name all three shortcuts, while a plain row's hint is empty.
    const QString hint = editor.CellHint(2);
    for (const char* key : {"F4", "Alt+Down", "Ctrl+Enter"})
        EXPECT_TRUE(hint.contains(QLatin1String(key))) << hint.toStdString();
    EXPECT_TRUE(editor.CellHint(1).isEmpty());
}

TEST_F(ValueListEditorTest, EllipsisOfAnOpenEditorValidatesTheTypedTextFirst)
{
    auto* edit = qobject_cast<QLineEdit*>(OpenEditor(3, ValueListEditor::ValueColumn));
    ASSERT_NE(edit, nullptr);
    // The open line edit carries the button as an action named "ellipsis", so triggering it needs
    // no click.
    QAction* button = edit->findChild<QAction*>("ellipsis");
    ASSERT_NE(button, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "b.txt");
    // The order vector records which signal fires first: the typed text is validated and stored
    // before the button is reported.
    std::vector<int> order;
    QObject::connect(&editor, &ValueListEditor::Validate, [&] { order.push_back(1); });
    QObject::connect(&editor, &ValueListEditor::EditButtonClicked, [&] { order.push_back(2); });

    button->trigger();

    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(buttonRows, std::vector<int>{3});
    EXPECT_EQ(editor.Value(3), "b.txt");
}

TEST_F(ValueListEditorTest, SelectionVetoRefusesClicksKeysAndCode)
{
    std::vector<std::pair<int, int>> asked;
    // The handler is asked before a cell becomes current and refuses every cell of row 1.
    editor.SetSelectCellHandler([&](int row, int column) {
        asked.emplace_back(row, column);
        return row != 1;
    });
    QSignalSpy rowChanges(&editor, &ValueListEditor::CurrentRowChanged);
    ASSERT_TRUE(editor.SetCurrentRow(0));
    // The spy is cleared after moving to row 0, so only the changes made later are counted.
    rowChanges.clear();

    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                      CellCentre(1, ValueListEditor::ValueColumn));
    EXPECT_EQ(editor.CurrentRow(), 0);
    // A refused click also leaves the clicked cell unselected.
    EXPECT_FALSE(Grid()->item(1, ValueListEditor::ValueColumn)->isSelected());

    // Down from row 0 would reach row 1, so the veto keeps the current row at 0.
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(editor.CurrentRow(), 0);

    EXPECT_FALSE(editor.SetCurrentRow(1));
    EXPECT_EQ(editor.CurrentRow(), 0);
    EXPECT_TRUE(rowChanges.isEmpty());
    // SetCurrentRow(1) asked the handler about row 1's value cell, which is column 1.
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair{1, 1}), asked.end());

    EXPECT_TRUE(editor.SetCurrentRow(2));
    // Only an accepted move emits CurrentRowChanged, and its first argument is the new row.
    ASSERT_EQ(rowChanges.size(), 1);
    EXPECT_EQ(rowChanges.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(Grid()->item(2, ValueListEditor::ValueColumn)->isSelected());
}

TEST_F(ValueListEditorTest, RowsByIndexAndByKey)
{
    EXPECT_EQ(editor.RowCount(), 6);
    EXPECT_EQ(editor.FindRow("LEVEL"), 4);
    EXPECT_EQ(editor.FindRow("missing"), -1);
    EXPECT_EQ(editor.ValueOf("missing"), "");
    EXPECT_FALSE(editor.SetValueOf("missing", "x"));
    // Rows -1, 6 (one past the last) and 100 fall outside; every accessor answers blank, invalid
    // or false for them.
    for (int outside : {-1, 6, 100}) {
        EXPECT_EQ(editor.Key(outside), "") << outside;
        EXPECT_EQ(editor.Value(outside), "") << outside;
        EXPECT_FALSE(editor.RowData(outside).isValid()) << outside;
        EXPECT_FALSE(editor.DeleteRow(outside)) << outside;
        EXPECT_FALSE(editor.SetCurrentRow(outside)) << outside;
    }

    // InsertRow returns the index it used; the row that was at 1 moves to 2 and keeps its data of
    // 102.
    EXPECT_EQ(editor.InsertRow(1, "Middle", "M", 999), 1);
    EXPECT_EQ(editor.RowData(1).toInt(), 999);
    EXPECT_EQ(editor.RowData(2).toInt(), 102);
    EXPECT_TRUE(editor.DeleteRow(0));
    EXPECT_EQ(editor.Key(0), "Middle");
    // Pick lists move with their rows: "Level" was row 4, went to 5 after the insert and returned
    // to 4 after the delete.
    EXPECT_EQ(editor.ItemProps(4).PickList, QStringList({"Read", "Write", "Full"}));

    const QList<ValueListLine> lines = editor.Lines();
    // Six lines again, since one row was inserted and one deleted.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[5].Key, "Kind");
    EXPECT_EQ(lines[5].Data.toInt(), 106);

    editor.Clear();
    EXPECT_EQ(editor.RowCount(), 0);
    // Clear also resets the current row to -1.
    EXPECT_EQ(editor.CurrentRow(), -1);
    EXPECT_EQ(editor.Key(0), ""); // an empty editor's first key reads blank
}

TEST_F(ValueListEditorTest, CaptionsAndTitleRow)
{
    editor.SetKeyCaption("Field");
    editor.SetValueCaption("Value");
    editor.SetTitleRowVisible(false);

    EXPECT_EQ(Grid()->horizontalHeaderItem(0)->text(), "Field");
    EXPECT_EQ(editor.ValueCaption(), "Value");
    EXPECT_FALSE(editor.IsTitleRowVisible());
    // Hiding the title row hides the grid's horizontal header.
    EXPECT_TRUE(Grid()->horizontalHeader()->isHidden());
}

// A window with a field before and a field after an editor of three rows, for the keys
// that move the focus.
class ValueListEditorFocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout order puts the editor between the two fields, which sets the Tab order these
        // tests walk.
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("before");
        editor = new ValueListEditor(&window);
        after = new QLineEdit(&window);
        after->setObjectName("after");
        layout->addWidget(before);
        layout->addWidget(editor);
        layout->addWidget(after);
        editor->SetLines({{"One", "1", {}}, {"Two", "2", {}}, {"Three", "3", {}}});
        window.show();
        window.activateWindow();
        // Focus moves can only be observed in an active window; a failed ASSERT here ends the test
        // before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Where the focus is: a field's name, or the editor's current cell as "row,column".
    QString FocusPlace() const
    {
        QWidget* focus = QApplication::focusWidget();
        // The grid itself keeps the focus while a cell is current, so the cell is read from the
        // editor's current row and column.
        if (focus == editor->Grid())
            return QStringLiteral("%1,%2").arg(editor->CurrentRow()).arg(editor->CurrentColumn());
        return focus ? focus->objectName() : QStringLiteral("nowhere");
    }

    // Presses the key from the focus widget until the focus is back at the start.
    QStringList Walk(QWidget& start, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        start.setFocus(Qt::OtherFocusReason);
        QStringList places;
        // The loop stops after 20 presses, so a focus cycle that never returns to the start still
        // ends.
        for (int press = 0; press < 20; ++press) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            places << FocusPlace();
            // The break comes after the start field has been recorded, so every walk ends with the
            // start's name.
            if (QApplication::focusWidget() == &start)
                break;
        }
        return places;
    }

    QWidget window;
    QLineEdit* before = nullptr;
    ValueListEditor* editor = nullptr;
    QLineEdit* after = nullptr;
};

TEST_F(ValueListEditorFocusTest, TabVisitsTheValueCellsAndLeavesTheGridBothWays)
{
    // With keys fixed, Tab stops only at the value cells in column 1 and then leaves the grid;
    // Backtab visits the same cells in reverse.
    EXPECT_EQ(Walk(*before, Qt::Key_Tab), QStringList({"0,1", "1,1", "2,1", "after", "before"}));
    EXPECT_EQ(Walk(*after, Qt::Key_Backtab), QStringList({"2,1", "1,1", "0,1", "before", "after"}));
}

TEST_F(ValueListEditorFocusTest, EditableKeysAreVisitedAndRefusedCellsPassedOver)
{
    editor->SetKeysEditable(true);
    editor->SetSelectCellHandler([](int row, int column) { return row != 1 || column != 1; });
    // With editable keys, Tab also stops at column 0, and the refused cell (1,1) is passed over on
    // the way to (2,0).
    EXPECT_EQ(Walk(*before, Qt::Key_Tab),
              QStringList({"0,0", "0,1", "1,0", "2,0", "2,1", "after", "before"}));

    editor->SetSelectCellHandler([](int, int) { return false; });
    // Clearing the current index makes the grid's first stop read "-1,-1"; the next press must
    // leave it.
    editor->Grid()->setCurrentIndex({});
    EXPECT_EQ(Walk(*before, Qt::Key_Tab), QStringList({"-1,-1", "after", "before"}))
        << "a grid whose cells all refuse is passed with one press";
}

TEST_F(ValueListEditorFocusTest, EmptyGridTakesOnePress)
{
    editor->Clear();
    // An emptied grid takes the focus for one press, with no current cell.
    EXPECT_EQ(Walk(*before, Qt::Key_Tab), QStringList({"-1,-1", "after", "before"}));
}

TEST_F(ValueListEditorFocusTest, TabInAnOpenCellEditorKeepsTheTextAndMovesOn)
{
    QSignalSpy validations(editor, &ValueListEditor::Validate);
    ASSERT_TRUE(editor->SetCurrentRow(1));
    editor->Grid()->setFocus();
    QTest::keyClick(editor->Grid(), Qt::Key_F2);
    // F2 moves the focus into the opened line edit, which is where the following keys are sent.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "typed");
    // Tab inside the editor commits the typed text, emits Validate once and moves to the next
    // value cell.
    QTest::keyClick(edit, Qt::Key_Tab);

    EXPECT_EQ(editor->Value(1), "typed");
    EXPECT_EQ(validations.size(), 1);
    EXPECT_EQ(FocusPlace(), "2,1");

    QTest::keyClick(editor->Grid(), Qt::Key_F2);
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    // Row 2 is the last row, so Tab from its open editor leaves the grid for the next field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusPlace(), "after") << "Tab in the last cell's editor leaves the grid";
}

TEST_F(ValueListEditorFocusTest, ControlTabLeavesFromAnyCellAndControlPageKeysAreLeftToTheWindow)
{
    ASSERT_TRUE(editor->SetCurrentRow(1));
    editor->Grid()->setFocus();
    // Ctrl+Tab leaves the grid from a middle row instead of moving between cells.
    QTest::keyClick(editor->Grid(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(FocusPlace(), "after");

    editor->Grid()->setFocus();
    QTest::keyClick(editor->Grid(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FocusPlace(), "before");

    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
        // The event is sent directly so that isAccepted can be read: an unaccepted Ctrl+PageDown
        // or Ctrl+PageUp passes on to the window, and the current row stays at 1.
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(editor->Grid(), &press);
        EXPECT_FALSE(press.isAccepted()) << key;
        EXPECT_EQ(editor->CurrentRow(), 1) << key;
    }
}

} // namespace
