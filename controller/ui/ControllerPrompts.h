#pragma once

#include <QString>

class QWidget;

namespace kelvane::controller::ui {

// What the controller asks of its user. The desktop form shows dialogs; without a display nobody can
// answer, so notices go to the standard error stream (the service's journal) and a run that needs
// confirmation is not started.
class ControllerPrompts {
public:
    virtual ~ControllerPrompts() = default;
    virtual void information(QWidget* parent, const QString& text) = 0;
    // A notice that closes itself after `seconds`.
    virtual void timedNotice(QWidget* parent, const QString& text, int seconds) = 0;
    // False only when the user chose No.
    virtual bool confirmLaunch(QWidget* parent, const QString& title, const QString& command,
                               const QString& description) = 0;
    virtual void changeReport(QWidget* parent, const QString& reportText) = 0;
};

class DesktopPrompts : public ControllerPrompts {
public:
    void information(QWidget* parent, const QString& text) override;
    void timedNotice(QWidget* parent, const QString& text, int seconds) override;
    bool confirmLaunch(QWidget* parent, const QString& title, const QString& command,
                       const QString& description) override;
    void changeReport(QWidget* parent, const QString& reportText) override;
};

class HeadlessPrompts : public ControllerPrompts {
public:
    explicit HeadlessPrompts(QString caption) : m_caption(std::move(caption)) {}
    void information(QWidget* parent, const QString& text) override;
    void timedNotice(QWidget* parent, const QString& text, int seconds) override;
    bool confirmLaunch(QWidget* parent, const QString& title, const QString& command,
                       const QString& description) override;
    void changeReport(QWidget* parent, const QString& reportText) override;

private:
    QString m_caption;
};

} // namespace kelvane::controller::ui
