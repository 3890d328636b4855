/*
 * Shows one item's stored pop-up message, read-only, in a stay-on-top dialog with a single Close
 * button. The constructor resolves the path with runfiles::messageFile, loads it through
 * LoadRtfFile and remembers the outcome in m_loaded.
 */
#include "MessageWindow.h"

#include "RichText.h"
#include "RunFiles.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kelvane::ui {

MessageWindow::MessageWindow(const QString& appDir, int recNo, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kelvane Scheduled Message"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    m_text = new QTextBrowser(this);
    // Links in the message are shown but not followed when clicked.
    m_text->setOpenLinks(false);
    layout->addWidget(m_text);
    const QString path = QString::fromStdString(runfiles::messageFile(appDir.toStdString(), recNo));
    m_loaded = LoadRtfFile(path, *m_text->document());
    // On failure the box names the item and the path that could not be read instead.
    if (!m_loaded)
        m_text->setPlainText(
            QStringLiteral("The message of scheduled item %1 could not be read (%2).").arg(recNo).arg(path));
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 360);
}

QString MessageWindow::messageText() const {
    return m_text->toPlainText();
}

} // namespace kelvane::ui
