/*
 * Keeps one help dialog for the whole program in static pointers and points its browser at the
 * help file, with the topic as the URL fragment.
 */
#include "HelpWindow.h"

#include "AppPaths.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvane::ui {

void showHelp(const QString& topic, QWidget* parent) {
    // The QPointer nulls itself when the dialog is deleted on close. browser is a child of that
    // dialog, so it is rebuilt together with it and is used only after this check. Only the first
    // call's parent owns the dialog.
    static QPointer<QDialog> window;
    static QTextBrowser* browser = nullptr;
    if (!window) {
        window = new QDialog(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Kelvane Help"));
        window->resize(760, 620);
        auto* layout = new QVBoxLayout(window);
        browser = new QTextBrowser(window);
        browser->setOpenExternalLinks(true);
        layout->addWidget(browser);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
        QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
        layout->addWidget(buttons);
    }
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(HelpFilePath()));
    if (!topic.isEmpty())
        url.setFragment(topic);
    browser->setSource(url);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace kelvane::ui
