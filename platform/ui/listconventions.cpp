#include "platform/ui/listconventions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace vardomel {
namespace {

// When the view last took a key that types ahead: its milliseconds on a program-wide clock.
constexpr const char* kTypedAheadAt = "vardomelTypedAheadAt";

qint64 Now()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

bool IsPlainSpace(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Space && !(key.modifiers() & ~Qt::KeypadModifier);
}

bool TypesAhead(const QKeyEvent& key)
{
    return !key.text().trimmed().isEmpty() && key.text().front().isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool IsTypingAhead(const QAbstractItemView& view)
{
    const QVariant typedAt = view.property(kTypedAheadAt);
    return typedAt.isValid() &&
           Now() - typedAt.toLongLong() < QApplication::keyboardInputInterval();
}

bool HasCheckBox(const QModelIndex& cell)
{
    return cell.flags().testFlag(Qt::ItemIsUserCheckable) &&
           cell.flags().testFlag(Qt::ItemIsEnabled) && cell.data(Qt::CheckStateRole).isValid();
}

// The current cell takes Space itself: it toggles its check box or starts editing.
bool CellTakesSpace(const QAbstractItemView& view, const QModelIndex& current)
{
    if (HasCheckBox(current))
        return true;
    return current.flags().testFlag(Qt::ItemIsEditable) &&
           view.editTriggers().testFlag(QAbstractItemView::AnyKeyPressed);
}

// In a list that selects whole rows the current cell stays in the first column: the row's
// check box in another column is the one Space toggles.
QModelIndex CheckBoxOfRow(const QAbstractItemView& view, const QModelIndex& current)
{
    if (view.selectionBehavior() != QAbstractItemView::SelectRows)
        return {};
    const int columns = current.model()->columnCount(current.parent());
    for (int column = 0; column < columns; ++column)
        if (const QModelIndex cell = current.siblingAtColumn(column); HasCheckBox(cell))
            return cell;
    return {};
}

void Toggle(const QModelIndex& checkBox)
{
    const bool checked = checkBox.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    const_cast<QAbstractItemModel*>(checkBox.model())
        ->setData(checkBox, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void SelectCurrent(QAbstractItemView& view)
{
    QItemSelectionModel* selection = view.selectionModel();
    const QModelIndex current = view.currentIndex();
    if (!selection || !current.isValid() || view.selectionMode() == QAbstractItemView::NoSelection)
        return;
    QItemSelectionModel::SelectionFlags flags =
        view.selectionMode() == QAbstractItemView::SingleSelection
            ? QItemSelectionModel::ClearAndSelect
            : QItemSelectionModel::Select;
    if (view.selectionBehavior() == QAbstractItemView::SelectRows)
        flags |= QItemSelectionModel::Rows;
    else if (view.selectionBehavior() == QAbstractItemView::SelectColumns)
        flags |= QItemSelectionModel::Columns;
    selection->select(current, flags);
}

class ListConventions : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        if (!view)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress)
            return KeyPressed(*view, static_cast<const QKeyEvent&>(*event));
        if (event->type() == QEvent::FocusIn)
            FocusedSoon(*view);
        return QObject::eventFilter(watched, event);
    }

private:
    // Space selects the current row; the view would go on to search ahead for a blank, which
    // a caption padded with blanks ("  1") matches in the next row.
    static bool KeyPressed(QAbstractItemView& view, const QKeyEvent& key)
    {
        if (TypesAhead(key)) {
            view.setProperty(kTypedAheadAt, Now());
            return false;
        }
        if (!IsPlainSpace(key) || IsTypingAhead(view))
            return false;
        const QModelIndex current = view.currentIndex();
        if (!current.isValid())
            return SelectFirstRow(view);
        if (CellTakesSpace(view, current))
            return false;
        SelectCurrent(view);
        if (const QModelIndex checkBox = CheckBoxOfRow(view, current); checkBox.isValid())
            Toggle(checkBox);
        return true;
    }

    // Without a current row Space starts at the first one, as the arrow keys do.
    static bool SelectFirstRow(QAbstractItemView& view)
    {
        const QModelIndex first = view.model() ? view.model()->index(0, 0, view.rootIndex())
                                               : QModelIndex();
        if (!first.isValid() || !view.selectionModel() ||
            view.selectionMode() == QAbstractItemView::NoSelection)
            return false;
        view.selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        SelectCurrent(view);
        return true;
    }

    // After the view's own focus handling, which may make a row current.
    static void FocusedSoon(QAbstractItemView& view)
    {
        QMetaObject::invokeMethod(
            &view,
            [&view] {
                if (view.hasFocus() && view.selectionModel() &&
                    !view.selectionModel()->hasSelection())
                    SelectCurrent(view);
            },
            Qt::QueuedConnection);
    }
};

} // namespace

void InstallListConventions(QApplication& application)
{
    const QString name = QStringLiteral("vardomelListConventions");
    if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* conventions = new ListConventions(&application); // the application owns it
    conventions->setObjectName(name);
    application.installEventFilter(conventions);
}

} // namespace vardomel
