/*
 * Builds a hidden, styled panel once and reuses it for every notice. ShowNotice replaces the
 * texts, button names and stored action of the notice before, then shows the panel and returns at
 * once; the answer arrives later through the button clicks, and either button hides the panel.
 */
#include "app/NoticePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantor {

CNoticePanel::CNoticePanel(QWidget* parent) : QFrame(parent)
{
    // The style sheet's #notice selector matches this object name; without it the frame loses its
    // background and border.
    setObjectName(QStringLiteral("notice"));
    setStyleSheet(QStringLiteral(
        "#notice { background: #2a3038; border: 2px solid #f0892a; border-radius: 10px; }"
        " QLabel { color: #f2f4f6; background: transparent; }"
        " QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"
        " QPushButton { color: #f2f4f6; background: #4a525e; border: 1px solid #14161a;"
        " border-radius: 5px; padding: 5px 16px; }"
        " QPushButton:hover { background: #f0892a; color: #1a1208; }"));
    title = new QLabel(this);
    // Plain text keeps Qt from reading markup in a notice, so "<b>" appears as typed.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: #f0892a;"));
    body = new QLabel(this);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(body);
    // The body follows the viewport's width, so long lines wrap and a tall text scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    acceptButton = new QPushButton(this);
    closeButton = new QPushButton(this);
    connect(acceptButton, &QPushButton::clicked, this, [this] {
        // The panel is hidden before the action runs; an empty action is skipped, as calling an
        // empty std::function throws.
        hide();
        if (onAccept)
            onAccept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(acceptButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(title);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // An explicit hide keeps the panel from appearing together with its parent.
    hide();
}

void CNoticePanel::ShowNotice(const QString& titleText, const QString& text, const QString& accept,
                              std::function<void()> acceptAction, const QString& close)
{
    title->setText(titleText);
    body->setText(text);
    onAccept = std::move(acceptAction);
    acceptButton->setText(accept);
    acceptButton->setVisible(!accept.isEmpty());
    closeButton->setText(close);
    show();
    // Siblings created later would otherwise cover the panel.
    raise();
}

QString CNoticePanel::Title() const
{
    return title->text();
}

QString CNoticePanel::Text() const
{
    return body->text();
}

} // namespace vantor
