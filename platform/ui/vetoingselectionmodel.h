#pragma once

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <algorithm>
#include <functional>
#include <utility>

namespace vardomel {

// A selection model that asks before an item becomes current or selected, so that the
// same rule holds for clicks, keys and code.
class VetoingSelectionModel : public QItemSelectionModel
{
public:
    using Allow = std::function<bool(const QModelIndex&)>;

    VetoingSelectionModel(QAbstractItemModel* model, QObject* parent, Allow allow)
        : QItemSelectionModel(model, parent), allow_(std::move(allow))
    {
    }

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override
    {
        if (index != currentIndex() && !allow_(index))
            return;
        admitted_ = index;
        QItemSelectionModel::setCurrentIndex(index, command);
    }
    void select(const QModelIndex& index, SelectionFlags command) override
    {
        select(QItemSelection(index, index), command);
    }
    void select(const QItemSelection& selection, SelectionFlags command) override
    {
        if ((command & Select) && !Admits(selection))
            return;
        QItemSelectionModel::select(selection, command);
    }

private:
    // The index that is, or has just been allowed to become, current; in a range of rows
    // (Shift with a click or the arrow keys, only where several rows may be selected) also
    // every index that may become current. A single index is not asked about again, since
    // asking may have effects (a question to the user).
    bool Admits(const QItemSelection& selection) const
    {
        const QModelIndexList indexes = selection.indexes();
        const bool range = std::any_of(indexes.begin(), indexes.end(), [&](const QModelIndex& i) {
            return i.row() != indexes.front().row() || i.parent() != indexes.front().parent();
        });
        return std::all_of(indexes.begin(), indexes.end(), [&](const QModelIndex& index) {
            return index == currentIndex() || index == admitted_ || (range && allow_(index));
        });
    }

    Allow allow_;
    QPersistentModelIndex admitted_;
};

} // namespace vardomel
