#pragma once

#include <QBoxLayout>
#include <QPushButton>
#include <QString>

namespace kelvane::ui {

// A push button with the object name that tests find it by and its pop-up hint.
inline QPushButton* NamedButton(QWidget* parent, const QString& text, const char* name, const QString& hint = {}) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

// The same, added to a row of buttons.
inline QPushButton* NamedButton(QWidget* parent, QBoxLayout* row, const QString& text, const char* name,
                                const QString& hint = {}) {
    QPushButton* button = NamedButton(parent, text, name, hint);
    row->addWidget(button);
    return button;
}

} // namespace kelvane::ui
