/*
 * Shows one column of a list cursor in a combo box and keeps the box on the cursor's current row.
 * CursorListModel reads values straight from the cursor by field name. It caches only the row
 * count, which it refreshes on reload(). CursorPicker moves the cursor when the user activates a
 * row, then tells the Catalog so that other pickers follow. A listsChanged signal reloads the
 * model before re-syncing, and currentRowsChanged only re-syncs.
 */
#include "catalog/picker.h"

namespace mv {

CursorListModel::CursorListModel(db::Query &list, QString displayField, QObject *parent)
    : QAbstractListModel(parent), list_(list), field_(std::move(displayField))
{
    reload();
}

void CursorListModel::reload()
{
    beginResetModel();
    // The count is cached until the next reload, so the cursor may hold fewer rows meanwhile;
    // data() checks both counts.
    rows_ = list_.isOpen() ? list_.recordCount() : 0;
    endResetModel();
}

int CursorListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

QVariant CursorListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || !list_.isOpen() || index.row() >= list_.recordCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Looked up by name on each call; a field the cursor lacks shows empty.
        const int col = list_.fieldIndex(field_);
        return col < 0 ? QVariant() : list_.valueAt(index.row(), col);
    }
    return {};
}

CursorPicker::CursorPicker(Catalog &catalog, db::Query &list, const QString &displayField, QWidget *parent)
    : QComboBox(parent), catalog_(catalog), list_(list), model_(list, displayField)
{
    setModel(&model_);
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this](int row) {
        // The cursor may have been re-read to fewer rows than the box still lists.
        if (!list_.isOpen() || row < 0 || row >= list_.recordCount())
            return;
        list_.moveTo(row);
        catalog_.notifyCurrentRowsChanged();
    });
    connect(&catalog_, &Catalog::listsChanged, this, [this] {
        model_.reload();
        sync();
    });
    connect(&catalog_, &Catalog::currentRowsChanged, this, &CursorPicker::sync);
    sync();
}

void CursorPicker::showCurrentRow() { sync(); }

void CursorPicker::sync()
{
    // The current row is the value every filter and dialog applies, so it is
    // always the one shown: blank only for an empty list.
    if (!list_.isOpen() || list_.eof())
        setCurrentIndex(-1);
    else
        setCurrentIndex(list_.recNo());
}

} // namespace mv
