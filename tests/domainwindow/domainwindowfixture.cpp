/*
 * Implements the domain window fixture. SetUp logs ADMIN on, routes message boxes and plain
 * notices into Boxes and Notices, then builds the domains window from the program's shared
 * objects, prepares it and shows it. The helpers find widgets by object name, act on them as a
 * user would, and read back the tree, the library list and the editors. DiskValues and DiskRow
 * reread table files in Dir's DBfiles folder, so tests see what was written rather than the
 * window's state.
 */
#include "domainwindowfixture.h"

#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "platform/core/messageseam.h"
#include "platform/dataset/table.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace Box = vardomel::MessageBoxSeam;
using vardomel::TwoPictureTree;
using vardomel::ValueListEditor;

void DomainWindowTest::SetUp()
{
    AdminWindowTest::SetUp();
    LogOn("ADMIN", "admin");
    ASSERT_TRUE(Cache->Connected());
    // Every box returns the current Answer, so a test sets Answer before the click that raises a
    // box. The box's text, type and buttons are recorded in Boxes.
    Box::Install([this](const QString& text, int type, int buttons) {
        Boxes.push_back({text, type, buttons});
        return Answer;
    });
    Box::InstallNotice([this](const QString& text) { Notices << text; });
    const vardomel::ProgramObjects& program = vardomel::Program();
    Domains = std::make_unique<vardomel::admin::TfrmDomainAdm>(
        *program.frmArchParameters, *program.lpkgArch, *program.frmPics, *program.LvwSubs);
    Domains->Prepare();
    Domains->show();
    // Tests start with no recorded boxes, whatever preparing and showing the window raised.
    Boxes.clear();
}

void DomainWindowTest::TearDown()
{
    // The window is released before the notice seam is cleared and the base fixture tears down.
    Domains.reset();
    Box::InstallNotice({});
    AdminWindowTest::TearDown();
}

void DomainWindowTest::Type(const char* editorName, int row, const QString& text)
{
    auto* editor = Domains->findChild<ValueListEditor*>(QLatin1String(editorName));
    // A missing editor fails the test and returns early, before the null pointer is used.
    ASSERT_NE(editor, nullptr) << editorName;
    TypeIntoCell(*editor, row, ValueListEditor::ValueColumn, text);
}

void DomainWindowTest::Click(const char* button)
{
    auto* target = Domains->findChild<QAbstractButton*>(QLatin1String(button));
    ASSERT_NE(target, nullptr) << button;
    QTest::mouseClick(target, Qt::LeftButton);
}

bool DomainWindowTest::IsEnabled(const char* button) const
{
    auto* target = Domains->findChild<QAbstractButton*>(QLatin1String(button));
    // EXPECT rather than ASSERT because this function returns a value; a missing button reads as
    // disabled.
    EXPECT_NE(target, nullptr) << button;
    return target && target->isEnabled();
}

void DomainWindowTest::SetLibrary(const QString& code, bool checked)
{
    auto* list = Domains->findChild<QListWidget*>(QStringLiteral("lbxLibs"));
    const QList<QListWidgetItem*> items = list->findItems(code, Qt::MatchExactly);
    // Exactly one item must carry the text; otherwise the test fails without changing any check
    // state.
    ASSERT_EQ(items.size(), 1) << code.toStdString();
    items.front()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool DomainWindowTest::LibraryChecked(const QString& code) const
{
    auto* list = Domains->findChild<QListWidget*>(QStringLiteral("lbxLibs"));
    const QList<QListWidgetItem*> items = list->findItems(code, Qt::MatchExactly);
    // False when the text matches no item or more than one.
    return items.size() == 1 && items.front()->checkState() == Qt::Checked;
}

bool DomainWindowTest::Select(int departmentId)
{
    auto* tree = Domains->findChild<TwoPictureTree*>(QStringLiteral("tvwDEPART"));
    // Nodes are found by record kind and id. The result is true only when the tree accepts the
    // selection and the node becomes current.
    QTreeWidgetItem* node = tree->FindItem({static_cast<int>(RecordKind::Deptment), departmentId});
    return node && tree->SelectItem(node) && tree->currentItem() == node;
}

QString DomainWindowTest::Value(const char* editorName, int row) const
{
    return Domains->findChild<ValueListEditor*>(QLatin1String(editorName))->Value(row);
}

QStringList DomainWindowTest::TreeTexts() const
{
    QStringList texts;
    auto* tree = Domains->findChild<TwoPictureTree*>(QStringLiteral("tvwDEPART"));
    // A std::function lets the lambda call itself. The walk is preorder, so a child at level 1 is
    // listed as "  Domains" under its parent.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
        texts << QString(level * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), level + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return texts;
}

void DomainWindowTest::TypeNewDomain()
{
    // In ledDpt, row 0 holds the short name and row 1 the full name. In ledEmp, rows 0 to 4 hold
    // short name, full name, position, address and phone.
    Type("ledDpt", 0, "ACME");
    Type("ledDpt", 1, "Acme Trading Ltd");
    Type("ledEmp", 0, "J. Smith");
    Type("ledEmp", 1, "John Smith");
    Type("ledEmp", 2, "Director");
    Type("ledEmp", 3, "1 Main St");
    Type("ledEmp", 4, "555-0100");
    // The blanks around the login are there to show that it is stored trimmed and upper-cased as
    // ACMEBOSS.
    Type("ledUser", 0, " acmeboss ");
    SetLibrary("Main library", true);
}

std::vector<QString> DomainWindowTest::DiskValues(const char* tableName, const char* column,
                                                  const char* whereColumn, int value) const
{
    vardomel::Table table;
    QString error;
    // A failed load is reported but the function goes on.
    EXPECT_TRUE(
        table.LoadFromFile(Dir.filePath(QStringLiteral("DBfiles/%1.xml").arg(tableName)), &error))
        << error.toStdString();
    std::vector<QString> values;
    const int field = table.RequireField(QString::fromLatin1(column));
    // Every matching slot is returned, in the order Find gives them.
    for (int slot : table.Find(table.RequireField(QString::fromLatin1(whereColumn)), value))
        values.push_back(table.AsText(slot, field));
    return values;
}

std::map<QString, QString> DomainWindowTest::DiskRow(const char* tableName, const char* idColumn,
                                                     int id) const
{
    vardomel::Table table;
    QString error;
    EXPECT_TRUE(
        table.LoadFromFile(Dir.filePath(QStringLiteral("DBfiles/%1.xml").arg(tableName)), &error))
        << error.toStdString();
    std::map<QString, QString> row;
    // A negative slot means no row holds id, and the empty map is returned.
    const int slot = table.FindFirst(table.RequireField(QString::fromLatin1(idColumn)), id);
    if (slot < 0)
        return row;
    for (int field = 0; field < table.Fields().size(); ++field)
        row[table.Fields()[field].name] = table.AsText(slot, field);
    return row;
}

std::vector<QString> DomainWindowTest::Texts(const std::vector<ShownBox>& boxes) const
{
    std::vector<QString> texts;
    for (const ShownBox& box : boxes)
        texts.push_back(box.Text);
    return texts;
}
