#include "PlainText.h"

#include <QLabel>
#include <QMessageBox>

namespace kelvane::ui {

QLabel* TextLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    ShowAsText(label);
    label->setText(text);
    return label;
}

void ShowAsText(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
}

void ShowAsText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, made when it is first set.
    for (QLabel* label : box.findChildren<QLabel*>())
        ShowAsText(label);
}

QString HtmlOfText(const QString& text) {
    // The span makes the whole text rich text, whatever it begins with; its content is text only.
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</span>");
}

} // namespace kelvane::ui
