/*
 * Shows a command list in a Qt tree view and keeps the row selection of the two in step, while the
 * list stays the owner of rows and selection. The model holds a bare pointer to the list and
 * attaches itself as its view, so changes come back through the model, either as Qt row signals or
 * through two callbacks the widget installs. Clicks go the other way, from the selection model
 * into the list, and one flag in the widget keeps either direction from setting off the other. A
 * list must stay alive until another is set or the model is destroyed, since both steps still call
 * into it.
 */
#include "macropages/CmdListView.h"

#include "macropages/MacroPictures.h"
#include "pages/ControlKit.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace vantor {

CCmdListModel::CCmdListModel(QObject* parent) : QAbstractTableModel(parent) {}

CCmdListModel::~CCmdListModel()
{
    if (list)
        list->AttachView(nullptr);
}

void CCmdListModel::SetList(CLVCmdList* newList)
{
    // Setting the same list again leaves the view's selection alone, which a model reset would
    // drop.
    if (newList == list)
        return;
    // The swap happens inside the reset because rowCount and data read the list directly, and the
    // view must not mix the rows of two lists.
    beginResetModel();
    if (list)
        list->AttachView(nullptr);
    list = newList;
    if (list)
        list->AttachView(this);
    endResetModel();
    // The reset has emptied the view's own selection, so the new list's selection is announced
    // once the reset is over.
    SelectionChanged();
}

int CCmdListModel::rowCount(const QModelIndex& parent) const
{
    // The rows are flat: only the invisible root has children, so a valid parent reports none.
    return parent.isValid() || !list ? 0 : list->RowCount();
}

int CCmdListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kListColumns.size());
}

QVariant CCmdListModel::data(const QModelIndex& index, int role) const
{
    if (!list || !index.isValid() || index.row() >= list->RowCount())
        return {};
    const int row = index.row();
    if (role == Qt::DisplayRole) {
        if (index.column() == kDelayColumn)
            return QString::fromStdU16String(list->DelayText(row));
        return QString::fromStdU16String(list->Row(row).text);
    }
    if (role == Qt::DecorationRole && index.column() == 0 && list->HasIcons())
        return RowIcon(list->RowKindAt(row));
    return {};
}

QVariant CCmdListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(kListColumns.size()))
        return {};
    return QStringView(kListColumns[static_cast<size_t>(section)].title).toString();
}

void CCmdListModel::BeginInsertRow(int index)
{
    // Qt needs this before the row count changes and the matching end call after it. First and
    // last are equal because one row enters at a time: index 3 announces rows 3 to 3.
    beginInsertRows({}, index, index);
}

void CCmdListModel::EndInsertRow()
{
    endInsertRows();
}

void CCmdListModel::BeginRemoveRow(int index)
{
    beginRemoveRows({}, index, index);
}

void CCmdListModel::EndRemoveRow()
{
    endRemoveRows();
}

void CCmdListModel::BeginReset()
{
    beginResetModel();
}

void CCmdListModel::EndReset()
{
    endResetModel();
}

void CCmdListModel::RowsChanged(int first, int last)
{
    if (!list || list->RowCount() == 0)
        return;
    // The range may reach past the list. With 5 rows, -1 to 9 becomes 0 to 4, while 7 to 9 becomes
    // 7 to 4, which is empty and sends nothing.
    first = std::max(first, 0);
    last = std::min(last, list->RowCount() - 1);
    if (first <= last)
        Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void CCmdListModel::SelectionChanged()
{
    if (onSelectionChanged)
        onSelectionChanged();
}

void CCmdListModel::ScrollTo(int row)
{
    if (onScrollTo)
        onScrollTo(row);
}

void CCmdListModel::Repaint()
{
    // Announces new contents for the same rows, so selection and scroll position survive, unlike
    // with a reset.
    if (list && list->RowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(list->RowCount() - 1, columnCount() - 1));
}

// ---- CCmdListWidget ----

CCmdListWidget::CCmdListWidget(QWidget* parent, int control) : QTreeView(parent), listModel(this)
{
    SetControlNumber(this, control);
    setModel(&listModel);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(24, 16));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    for (size_t c = 0; c < kListColumns.size(); ++c) {
        header()->setSectionResizeMode(static_cast<int>(c), QHeaderView::Fixed);
        setColumnWidth(static_cast<int>(c), kListColumns[c].width);
    }
    // setModel creates a new selection model, so the connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { TakeSelectionFromView(); });
    listModel.onSelectionChanged = [this] { ShowListSelection(); };
    listModel.onScrollTo = [this](int row) {
        if (row >= 0 && row < listModel.rowCount())
            scrollTo(listModel.index(row, 0));
    };
}

void CCmdListWidget::SetList(CLVCmdList* list)
{
    listModel.SetList(list);
    // Needed when the model already had this list and returned early without announcing the
    // selection.
    ShowListSelection();
}

// The user's clicks and keys change the selection; the list keeps it.
void CCmdListWidget::TakeSelectionFromView()
{
    CLVCmdList* list = listModel.List();
    if (syncing || !list)
        return;
    // If the list answers SetSelected with SelectionChanged, ShowListSelection would overwrite the
    // view with a half-copied selection; the flag makes it return at once.
    syncing = true;
    const QItemSelectionModel* selection = selectionModel();
    for (int row = 0; row < list->RowCount(); ++row) {
        const int selected = selection->isRowSelected(row, {}) ? 1 : 0;
        if (list->IsSelected(row) != selected)
            list->SetSelected(row, selected);
    }
    syncing = false;
}

// The list changed its selection itself (a recorded row, a move, a delete): the view shows it.
void CCmdListWidget::ShowListSelection()
{
    CLVCmdList* list = listModel.List();
    if (syncing)
        return;
    syncing = true;
    QItemSelection selection;
    int last = -1;
    for (int row = 0; list && row < list->RowCount(); ++row)
        if (list->IsSelected(row)) {
            selection.select(listModel.index(row, 0),
                             listModel.index(row, listModel.columnCount() - 1));
            last = row;
        }
    // One call replaces the whole selection, so with no list or no selected row the view is
    // cleared.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The list's focused row comes first, then the last selected one: with rows 2 and 5 selected
    // and a focus of -1, row 5 becomes current. NoUpdate then moves the current row without
    // touching the multi-selection.
    const int focus = list && list->Focused() >= 0 ? list->Focused() : last;
    if (focus >= 0 && focus < listModel.rowCount())
        selectionModel()->setCurrentIndex(listModel.index(focus, 0), QItemSelectionModel::NoUpdate);
    syncing = false;
}

void CCmdListWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    CLVCmdList* list = listModel.List();
    if (!list || !dialogHost || !indexAt(event->position().toPoint()).isValid())
        return;
    if (list->EditSelected(*dialogHost) == 1 && onEdited)
        onEdited();
}

} // namespace vantor
