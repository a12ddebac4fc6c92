#pragma once

#include "macro/CmdList.h"

#include <QAbstractTableModel>
#include <QTreeView>

#include <functional>

namespace vantor {

// The Qt item model over one command list: columns "INSTRUCTION" and "DELAY", the row icon of
// each row kind, everything read from the list itself.
class CCmdListModel : public QAbstractTableModel, public CCmdListView
{
    Q_OBJECT
public:
    explicit CCmdListModel(QObject* parent = nullptr);
    ~CCmdListModel() override;

    // Shows `list` (nullptr for none); the previous list forgets this listModel.
    void SetList(CLVCmdList* list);
    CLVCmdList* List() const { return list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // CCmdListView.
    void BeginInsertRow(int index) override;
    void EndInsertRow() override;
    void BeginRemoveRow(int index) override;
    void EndRemoveRow() override;
    void BeginReset() override;
    void EndReset() override;
    void RowsChanged(int first, int last) override;
    void SelectionChanged() override;
    void ScrollTo(int index) override;
    void Repaint() override;

    // The view follows the list's selection and scrolls with it.
    std::function<void()> onSelectionChanged;
    std::function<void(int)> onScrollTo;

private:
    CLVCmdList* list = nullptr;
};

// A list control of the pages: full-row multi-selection that the list keeps as its own, double
// click opens the row's edit dialog.
class CCmdListWidget : public QTreeView
{
    Q_OBJECT
public:
    CCmdListWidget(QWidget* parent, int control);

    void SetList(CLVCmdList* list);
    CLVCmdList* List() const { return listModel.List(); }
    CCmdListModel& Model() { return listModel; }
    // Runs the edit dialogs of double-clicked rows; nullptr: double clicks do nothing.
    void SetDialogHost(CEditDialogHost* host) { dialogHost = host; }

    // Told after an edit dialog ended with OK.
    std::function<void()> onEdited;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void TakeSelectionFromView();
    void ShowListSelection();

    CCmdListModel listModel;
    CEditDialogHost* dialogHost = nullptr;
    bool syncing = false;
};

} // namespace vantor
