/*
 * Edits one reference table through the grid and navigator. The grid model reads everything
 * through its friend TFormBase: stored rows from the list cursor, and the pending row from buffer_
 * and changed_. State moves Browse → Edit/Insert → Browse. Post and Delete write through a
 * short-lived updatable query on the photo-list connection. afterChange then re-reads the list
 * through the Catalog and puts the cursor back on the same Id, or on a nearby row. Nothing is
 * shown until the first window activation sets attached_. syncing_ stops the editor's own handlers
 * from reacting to moves it makes itself.
 */
#include "catalog/tableeditor.h"

#include "platform/ui.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace mv {

namespace {

// Compared case-insensitively; this column is never written by the editor.
const QString kId = QStringLiteral("Id");

} // namespace

// ---- model ----

int TableEditorModel::rowCount(const QModelIndex &parent) const
{
    // Empty until FormActivate has set attached_.
    if (parent.isValid() || !form_.attached_ || !form_.list_.isOpen())
        return 0;
    // Inserting adds one row after the stored ones: with 3 stored rows the count is 4, and the new
    // row is index 3.
    return form_.list_.recordCount() + (form_.state_ == TFormBase::State::Insert ? 1 : 0);
}

int TableEditorModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !form_.attached_ || !form_.list_.isOpen())
        return 0;
    return form_.list_.fieldCount();
}

QVariant TableEditorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QString field = form_.list_.fieldName(index.column());
    const QVariant v = form_.shown(index.row(), index.column());
    // The ReadOnly flag is shown only as a check box, never as text.
    if (form_.isBoolean(field)) {
        if (role == Qt::CheckStateRole)
            return v.toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v;
    return {};
}

bool TableEditorModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the current row takes typing; reaching another row goes through the selection handler,
    // which posts first.
    if (!index.isValid() || index.row() != form_.currentRow())
        return false;
    const QString field = form_.list_.fieldName(index.column());
    if (form_.isBoolean(field)) {
        if (role != Qt::CheckStateRole)
            return false;
        form_.setField(field, value.toInt() == Qt::Checked);
    } else {
        if (role != Qt::EditRole)
            return false;
        form_.setField(field, value);
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TableEditorModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QString field = form_.list_.fieldName(index.column());
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The engine assigns Id, so the editor never offers it for editing.
    if (field.compare(kId, Qt::CaseInsensitive) == 0)
        return f; // assigned by the engine
    if (form_.isBoolean(field))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant TableEditorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? QVariant(form_.list_.fieldName(section)) : QVariant();
    // A star marks the row being edited or inserted.
    return (form_.state_ != TFormBase::State::Browse && section == form_.currentRow()) ? QVariant(QStringLiteral("*"))
                                                                                       : QVariant(QString());
}

// ---- window ----

TFormBase::TFormBase(Catalog &catalog, db::Query &list, QWidget *parent)
    : QDialog(parent), catalog_(catalog), list_(list), model_(*this)
{
    setObjectName(QStringLiteral("FormBase"));
    setSizeGripEnabled(true);
    resize(465, 466);

    DBNavigator1 = new QToolBar(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // Each handler is wrapped in ui::guard, like the other connections here.
    auto add = [this](const char *name, const QString &text, void (TFormBase::*handler)()) {
        QAction *a = DBNavigator1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, ui::guard([this, handler] { (this->*handler)(); }));
        return a;
    };
    NavFirst = add("NavFirst", QStringLiteral("First"), &TFormBase::First);
    NavPrior = add("NavPrior", QStringLiteral("Prior"), &TFormBase::Prior);
    NavNext = add("NavNext", QStringLiteral("Next"), &TFormBase::Next);
    NavLast = add("NavLast", QStringLiteral("Last"), &TFormBase::Last);
    NavInsert = add("NavInsert", QStringLiteral("Insert"), &TFormBase::Insert);
    NavDelete = add("NavDelete", QStringLiteral("Delete"), &TFormBase::Delete);
    NavEdit = add("NavEdit", QStringLiteral("Edit"), &TFormBase::Edit);
    NavPost = add("NavPost", QStringLiteral("Post"), &TFormBase::Post);
    NavCancel = add("NavCancel", QStringLiteral("Cancel"), &TFormBase::Cancel);
    NavRefresh = add("NavRefresh", QStringLiteral("Refresh"), &TFormBase::Refresh);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(&model_);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBNavigator1);
    layout->addWidget(DBGrid1, 1);

    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            ui::guard([this](const QModelIndex &current, const QModelIndex &) {
                // Moves made by syncView are skipped, and so is a column change within the same
                // row, which must not post.
                if (syncing_ || !current.isValid() || current.row() == currentRow())
                    return;
                moveTo(current.row());
            }));
    // Another window re-read the list: show what it holds now.
    connect(&catalog_, &Catalog::listsChanged, this, [this] {
        // afterChange sets syncing_ while it re-reads the list, because it does the reload itself
        // once the row is set.
        if (!attached_ || syncing_)
            return;
        model_.reload();
        syncView();
    });
    updateNavigator();
}

bool TFormBase::event(QEvent *e)
{
    // Runs on every activation, so a list changed while this window was in the background is shown
    // fresh.
    if (e->type() == QEvent::WindowActivate)
        ui::guarded([this] { FormActivate(); });
    return QDialog::event(e);
}

void TFormBase::reject()
{
    // Closing (Esc or the close box) keeps the typing as leaving the row
    // does: the pending row is posted. If posting fails the error is shown
    // and the editor stays open.
    if (state_ != State::Browse && !ui::guarded([this] { Post(); }))
        return;
    QDialog::reject();
}

void TFormBase::FormActivate()
{
    attached_ = true;
    model_.reload();
    syncView();
}

QString TFormBase::table() const
{
    // Takes the first identifier after "from": "select * from Albums order by Name" gives
    // "Albums".
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    return re.match(list_.sql()).captured(1);
}

int TFormBase::maxLength(const QString &field) const
{
    // Typed text is cut to these lengths; -1 means no limit.
    if (field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        return 50;
    if (field.compare(QLatin1String("Label"), Qt::CaseInsensitive) == 0)
        return 25;
    if (field.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0)
        return 255;
    return -1;
}

bool TFormBase::isBoolean(const QString &field) const { return field.compare(QLatin1String("ReadOnly"), Qt::CaseInsensitive) == 0; }

int TFormBase::currentRow() const
{
    if (!list_.isOpen())
        return -1;
    // Matches rowCount: the inserted row sits just past the stored ones.
    if (state_ == State::Insert)
        return list_.recordCount();
    return list_.eof() ? -1 : list_.recNo();
}

QVariant TFormBase::shown(int row, int column) const
{
    const std::size_t c = std::size_t(column);
    // Only columns typed into come from the buffer. Other columns of an edited row show the stored
    // value; those of an inserted row show empty, because that row is at or past recordCount.
    if (state_ != State::Browse && row == currentRow() && c < changed_.size() && changed_[c])
        return buffer_[c];
    if (row >= list_.recordCount())
        return {};
    return list_.valueAt(row, column);
}

void TFormBase::setField(const QString &field, const QVariant &value)
{
    const int col = list_.fieldIndex(field);
    // Unknown fields and Id are ignored.
    if (col < 0 || field.compare(kId, Qt::CaseInsensitive) == 0)
        return;
    // Typing while browsing starts an edit; an empty list has no row to edit, so it starts an
    // insert.
    if (state_ == State::Browse) {
        if (list_.isEmpty())
            Insert();
        else
            Edit();
    }
    QVariant v = value;
    if (isBoolean(field)) {
        v = value.toBool();
    } else if (const int n = maxLength(field); n > 0 && value.toString().size() > n) {
        v = value.toString().left(n);
    }
    buffer_[std::size_t(col)] = v;
    changed_[std::size_t(col)] = true;
    // Updates the star in the vertical header.
    model_.headerDataChanged(Qt::Vertical, currentRow(), currentRow());
    updateNavigator();
}

void TFormBase::moveTo(int row)
{
    // Leaving the row posts it. If Post throws, the move does not happen and the buffer stays.
    if (state_ != State::Browse)
        Post();
    if (!list_.isOpen() || list_.isEmpty())
        return;
    // Clamping keeps Prior on row 0 at 0, and Next on the last row where it is.
    list_.moveTo(std::clamp(row, 0, list_.recordCount() - 1));
    catalog_.notifyCurrentRowsChanged();
    syncView();
}

void TFormBase::First() { moveTo(0); }
void TFormBase::Prior() { moveTo(currentRow() - 1); }
void TFormBase::Next() { moveTo(currentRow() + 1); }
void TFormBase::Last() { moveTo(list_.recordCount() - 1); }

void TFormBase::Insert()
{
    if (state_ != State::Browse)
        Post();
    state_ = State::Insert;
    // One slot per field, none changed yet.
    buffer_.assign(std::size_t(list_.fieldCount()), QVariant());
    changed_.assign(std::size_t(list_.fieldCount()), false);
    // A reset is needed because rowCount has grown by one.
    model_.reload();
    syncView();
}

void TFormBase::Edit()
{
    // Editing needs a current row and no pending one.
    if (state_ != State::Browse || list_.eof())
        return;
    state_ = State::Edit;
    buffer_.assign(std::size_t(list_.fieldCount()), QVariant());
    changed_.assign(std::size_t(list_.fieldCount()), false);
    model_.headerDataChanged(Qt::Vertical, currentRow(), currentRow());
    updateNavigator();
}

void TFormBase::Cancel()
{
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
    // Dropping out of Insert removes the extra row, so the model is reset.
    model_.reload();
    syncView();
}

void TFormBase::Post()
{
    if (state_ == State::Browse)
        return;
    // Taken before the state changes, because currentRow depends on it; it is the fallback row in
    // afterChange.
    const int row = currentRow();
    db::Query q(&catalog_.ADOConnection1, db::CursorType::Dynamic);
    qint64 id = 0;
    if (state_ == State::Insert) {
        // This cursor serves only to append one row to the table.
        q.setSql(QStringLiteral("select * from ") + table() + QStringLiteral(" where Id=0"));
        q.open();
        q.append();
    } else {
        id = Catalog::currentId(list_);
        // Re-reading by Id writes to the table, not to the static list cursor. If the row is gone,
        // the throw leaves the editor in Edit with its buffer.
        q.setSql(QStringLiteral("select * from ") + table() + QStringLiteral(" where Id=") + QString::number(id));
        q.open();
        if (q.eof())
            throw db::Error(QStringLiteral("Record not found or changed by another user."));
        q.edit();
    }
    // Only typed columns are written; the others keep their stored values or the table's defaults.
    for (std::size_t i = 0; i < changed_.size(); ++i)
        if (changed_[i])
            q.setValue(list_.fieldName(int(i)), buffer_[i]);
    q.post();
    // The new row's Id is read back so afterChange can land on it.
    if (id == 0)
        id = q.intValue(kId);
    const bool inserted = state_ == State::Insert;
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
    afterChange(id, row);
    // The cursor now points at a different record, the new one, so pickers are told.
    if (inserted)
        catalog_.notifyCurrentRowsChanged();
}

void TFormBase::Delete()
{
    if (state_ == State::Insert) {
        // Deleting the unsaved new row just discards it.
        Cancel();
        return;
    }
    if (list_.eof() || !ui::confirm(QStringLiteral("Delete record?")))
        return;
    const int row = currentRow();
    const qint64 id = Catalog::currentId(list_);
    // Pending edits of the row are dropped before it is deleted.
    state_ = State::Browse;
    buffer_.clear();
    changed_.clear();
    db::Query q(&catalog_.ADOConnection1, db::CursorType::Dynamic);
    q.setSql(QStringLiteral("select * from ") + table() + QStringLiteral(" where Id=") + QString::number(id));
    q.open();
    // A row already removed elsewhere is skipped, but the list is still re-read.
    if (!q.eof())
        q.remove();
    // Id 0 forces the fallback to the same index, so the next row moves up. With 5 rows, deleting
    // row 4 leaves 4 rows, and the clamp lands on row 3.
    afterChange(0, row);
    catalog_.notifyCurrentRowsChanged();
}

void TFormBase::Refresh()
{
    if (state_ != State::Browse)
        return;
    afterChange(Catalog::currentId(list_), currentRow());
}

void TFormBase::afterChange(qint64 currentId, int fallbackRow)
{
    // reopenList makes pickers reload; this editor's own handler is held off by syncing_.
    syncing_ = true;
    catalog_.reopenList(list_); // every picker of the list reloads
    syncing_ = false;
    // If locating the Id fails (or the Id is 0), the old index is used, clamped to the new size.
    if (!list_.isEmpty() && (currentId == 0 || !list_.locate(kId, currentId)))
        list_.moveTo(std::clamp(fallbackRow, 0, list_.recordCount() - 1));
    model_.reload();
    syncView();
}

void TFormBase::syncView()
{
    syncing_ = true;
    const int row = currentRow();
    if (row >= 0 && model_.columnCount() > 0) {
        // Stays in the user's column; when the view has no current index, column -1 becomes 0, and
        // any column is clamped to the last one.
        const int column = std::max(0, DBGrid1->currentIndex().column());
        DBGrid1->setCurrentIndex(model_.index(row, std::min(column, model_.columnCount() - 1)));
    }
    syncing_ = false;
    updateNavigator();
}

void TFormBase::updateNavigator()
{
    // Everything is disabled before the first activation.
    const bool open = attached_ && list_.isOpen();
    const bool browse = state_ == State::Browse;
    const int n = open ? list_.recordCount() : 0;
    const int row = currentRow();
    // While a row is pending, moving is offered even at the edges, because moving posts.
    NavFirst->setEnabled(open && n > 0 && (row > 0 || !browse));
    NavPrior->setEnabled(open && n > 0 && (row > 0 || !browse));
    // An inserted row (row = n) has nothing after it.
    NavNext->setEnabled(open && n > 0 && row < n - 1 && row >= 0);
    NavLast->setEnabled(open && n > 0 && (row < n - 1 || !browse));
    NavInsert->setEnabled(open);
    // Delete also cancels an unsaved insert.
    NavDelete->setEnabled(open && (n > 0 || !browse));
    NavEdit->setEnabled(open && browse && n > 0);
    NavPost->setEnabled(open && !browse);
    NavCancel->setEnabled(open && !browse);
    NavRefresh->setEnabled(open && browse);
}

} // namespace mv
