#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;

namespace vantor {

inline constexpr int CtlChoiceList = 1732;

// Dialog 824: more than one supported mouse is connected and the user picks one.
class CChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    CChoiceDialog(QWidget* parent, const std::vector<std::u16string>& lines);
    // The chosen line's index, -1 when none is selected.
    int Chosen() const;
    QComboBox* list;
};

} // namespace vantor
