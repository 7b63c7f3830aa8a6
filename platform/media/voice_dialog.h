// SPDX-License-Identifier: MIT
// The speech engine's voice settings dialog: voice, speed, pitch and volume, with a test button.
#pragma once

#include "platform/media/speech.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class VoiceDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VoiceDialog)

public:
    VoiceDialog(SpeechEngine& engine, const QString& caption, QWidget* parent = nullptr);
    ~VoiceDialog() override;

    /// Opens the dialog modal to its owner's window and returns at once; the dialog deletes itself
    /// when it closes. OK keeps the settings in the engine's config file (a
    /// file that cannot be written is said in a message box), Cancel drops them.
    static VoiceDialog* openFor(SpeechEngine& engine, QWidget* owner, const QString& caption);

    /// The settings the controls hold now.
    VoiceSettings chosen() const;
    /// Speaks the sample sentence with chosen().
    void test();
    static QString sampleText();

    void accept() override;
    void reject() override;

    QComboBox* voiceBox() const { return m_voice; }
    QSlider* speedSlider() const { return m_speed; }
    QSlider* pitchSlider() const { return m_pitch; }
    QSlider* volumeSlider() const { return m_volume; }
    QPushButton* testButton() const { return m_test; }

private:
    void showValues();

    QPointer<SpeechEngine> m_engine;
    QComboBox* m_voice = nullptr;
    QSlider* m_speed = nullptr;
    QSlider* m_pitch = nullptr;
    QSlider* m_volume = nullptr;
    QLabel* m_speedValue = nullptr;
    QLabel* m_pitchValue = nullptr;
    QLabel* m_volumeValue = nullptr;
    QPushButton* m_test = nullptr;
    bool m_tested = false;
};
