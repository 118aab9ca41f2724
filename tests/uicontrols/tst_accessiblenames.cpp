/*
 * Checks that NameControlsForScreenReaders gives each control of a window the accessible name
 * taken from what names it on screen. The NamedWindow fixture places controls beside labels in a
 * form row, in grid cells and in a row of items. Other controls sit in a group box, carry a hint
 * or a name set by the window, or have nothing naming them. NameRead asks Qt's accessibility layer
 * for the name, as a screen reader would. A second test changes a caption and a hint and calls
 * again, expecting the names to follow.
 */
#include "platform/ui/accessiblenames.h"

#include <QAccessible>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QString NameRead(QWidget& control)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&control);
    // Gives an empty string when Qt has no accessible interface, so a missing interface fails the
    // comparison instead of crashing.
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

template <typename Control> Control* Add(QWidget& window, const char* name)
{
    // Parented to the window at once, so findChild finds the control by name; the layouts only
    // arrange it.
    auto* control = new Control(&window);
    control->setObjectName(QLatin1String(name));
    return control;
}

QLabel* Caption(QWidget& window, const char* text)
{
    return new QLabel(QLatin1String(text), &window);
}

// A window with the ways a control meets what names it.
class NamedWindow : public ::testing::Test
{
protected:
    NamedWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        auto* form = new QFormLayout;
        // The expected name is Company: the mnemonic ampersand is removed.
        form->addRow(Caption(window, "&Company"), Add<QLineEdit>(window, "formField"));
        layout->addLayout(form);
        auto* grid = new QGridLayout;
        grid->addWidget(Caption(window, "Quota"), 0, 0);
        grid->addWidget(Add<QSpinBox>(window, "leftField"), 0, 1);
        // Rate sits below leftField and above belowField. The expected names, Quota and Rate, show
        // that a left cell wins and a label below names nothing.
        grid->addWidget(Caption(window, "Rate"), 1, 1);
        grid->addWidget(Add<QLineEdit>(window, "belowField"), 2, 1);
        layout->addLayout(grid);
        auto* row = new QHBoxLayout;
        row->addWidget(Caption(window, "Plan"));
        row->addWidget(Add<QComboBox>(window, "rowField"));
        row->addWidget(Caption(window, "Status"));
        row->addWidget(Add<QPushButton>(window, "button"));
        // Status stands before the button and Other before ownName, yet neither label names its
        // neighbour.
        row->addWidget(Caption(window, "Other"));
        row->addWidget(Add<QLineEdit>(window, "ownName"));
        layout->addLayout(row);
        Find("button")->setProperty("text", QStringLiteral("Apply"));
        Find("ownName")->setAccessibleName(QStringLiteral("Own"));
        Add<QTreeWidget>(window, "hinted")->setToolTip(QStringLiteral("Hint"));
        auto* group = new QGroupBox(QStringLiteral("&Libraries"), &window);
        (new QVBoxLayout(group))->addWidget(new QListWidget(group));
        group->findChild<QListWidget*>()->setObjectName(QStringLiteral("grouped"));
        layout->addWidget(Find("hinted"));
        layout->addWidget(group);
        // Gives the name directly, for a control that nothing on screen names.
        vardomel::NameForScreenReaders(*Add<QTreeWidget>(window, "named"), "Folders");
        layout->addWidget(Find("named"));
    }

    QWidget* Find(const char* name) { return window.findChild<QWidget*>(QLatin1String(name)); }

    QWidget window;
};

TEST_F(NamedWindow, EveryControlIsReadByWhatStandsForItOrByItsOwnName)
{
    vardomel::NameControlsForScreenReaders(window);
    const struct
    {
        const char* Control;
        const char* Name;
    } cases[] = {
        {"formField", "Company"}, // the label of its form row
        {"leftField", "Quota"},   // the cell to its left
        {"belowField", "Rate"},   // the cell above it
        {"rowField", "Plan"},     // the item before it
        {"button", "Apply"},      // its own caption, the label before it left alone
        {"ownName", "Own"},       // the name its window gave it
        {"hinted", "Hint"},       // its hint
        {"grouped", "Libraries"}, // its group box
        {"named", "Folders"},     // nothing on screen names it: the window does
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.Control);
        ASSERT_NE(Find(expected.Control), nullptr);
        EXPECT_EQ(NameRead(*Find(expected.Control)).toStdString(), expected.Name);
    }
    // Index 4 in creation order of the window's labels: Company, Quota, Rate, Plan, Status. The
    // ASSERT guards that order.
    const auto* status = window.findChildren<QLabel*>().at(4);
    ASSERT_EQ(status->text(), QStringLiteral("Status"));
    EXPECT_EQ(status->buddy(), nullptr);
}

// Names taken from captions and hints follow them when the window shows others.
TEST_F(NamedWindow, NamesFollowTheCaptionsAndHintsShownAtTheNextCall)
{
    vardomel::NameControlsForScreenReaders(window);
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == QLatin1String("Plan"))
            label->setText(QStringLiteral("Tarif"));
    Find("hinted")->setToolTip(QStringLiteral("Hinweis"));
    vardomel::NameControlsForScreenReaders(window);
    EXPECT_EQ(NameRead(*Find("rowField")).toStdString(), "Tarif");
    EXPECT_EQ(NameRead(*Find("hinted")).toStdString(), "Hinweis");
    // The second call keeps a name the window set itself.
    EXPECT_EQ(NameRead(*Find("ownName")).toStdString(), "Own");
}

} // namespace
