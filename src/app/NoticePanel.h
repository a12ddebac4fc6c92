#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace vantor {

// A notice over the pages of the main window: a title, lines of text and up to two buttons. It
// stays inside the window, so it is part of the window's picture, and it never blocks.
class CNoticePanel : public QFrame
{
    Q_OBJECT
public:
    explicit CNoticePanel(QWidget* parent);

    // Shows the notice; `accept` names the first button and runs `onAccept` when it is clicked
    // (empty: only the close button); the close button is named `close`.
    void ShowNotice(const QString& title, const QString& text, const QString& accept,
                    std::function<void()> onAccept, const QString& close);
    QString Title() const;
    QString Text() const;

    QPushButton* acceptButton;
    QPushButton* closeButton;

private:
    QLabel* title;
    QLabel* body;
    std::function<void()> onAccept;
};

} // namespace vantor
