#pragma once

#include "EditorPage.h"

#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvane::controller::ui {
class SoundPlayer;
}

namespace kelvane::ui {

// "Sound File": the sound played with the item, before it or while it runs, with a test.
class SoundFilePage : public EditorPage {
    Q_OBJECT
public:
    SoundFilePage(EditorState& state, QWidget* parent);
    void load() override;
    void gather(EditorValues& values) const override;
    void setViewOnly() override;

private:
    void play();
    void played(bool ok);

    QLineEdit* m_path = nullptr;
    QRadioButton* m_before = nullptr;
    QRadioButton* m_during = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_stop = nullptr;
    controller::ui::SoundPlayer* m_player = nullptr;
    std::string m_playing; // the file of the sound test, for its message when the player fails
};

} // namespace kelvane::ui
