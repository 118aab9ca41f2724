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
    // Only the index that is, or has just been allowed to become, current may be selected.
    bool Admits(const QItemSelection& selection) const
    {
        const QModelIndexList indexes = selection.indexes();
        return std::all_of(indexes.begin(), indexes.end(), [this](const QModelIndex& index) {
            return index == currentIndex() || index == admitted_;
        });
    }

    Allow allow_;
    QPersistentModelIndex admitted_;
};

} // namespace vardomel
