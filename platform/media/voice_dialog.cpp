// SPDX-License-Identifier: MIT
// The voice settings dialog.
#include "platform/media/voice_dialog.h"

#include "platform/base/runtime_error.h"
#include "platform/dialogs/message_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the dialog that edits a speech engine's voice, speed, pitch and volume. The constructor
// fills the controls from the engine's effective settings, chosen() reads them back, and the test
// button and OK both send that result to the engine: the first for one sample sentence, the second
// through setSettings(). The engine is held by a QPointer because it may be destroyed while the
// dialog is open, so the slots check it before use. m_tested links test() to accept() and
// reject(), which stop the engine only after a sample was asked for.
QSlider* makeSlider(int min, int max, int step, int value, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The range must be set before the value: a new slider runs from 0 to 99, so a value of 150
    // set first would be cut to 99.
    slider->setRange(min, max);
    slider->setSingleStep(step);
    slider->setPageStep(step * 5);
    slider->setValue(value);
    slider->setMinimumWidth(200);
    return slider;
}

QWidget* withValue(QSlider* slider, QLabel* value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider, 1);
    value->setMinimumWidth(48);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    return row;
}

} // namespace

VoiceDialog::VoiceDialog(SpeechEngine& engine, const QString& caption, QWidget* parent)
    : QDialog(parent), m_engine(&engine)
{
    setWindowTitle(caption);
    const VoiceSettings current = engine.effective(engine.settings());

    m_voice = new QComboBox(this);
    for (const VoiceInfo& voice : engine.voices())
        m_voice->addItem(voice.name, voice.id);
    // findData() gives −1 for a voice the engine does not list; max() turns that into the first
    // entry.
    m_voice->setCurrentIndex(std::max(0, m_voice->findData(current.voice)));
    m_voice->setEnabled(m_voice->count() > 1);

    m_speed = makeSlider(VoiceSettings::kSpeedMin, VoiceSettings::kSpeedMax, 5, current.speed, this);
    m_pitch = makeSlider(VoiceSettings::kPitchMin, VoiceSettings::kPitchMax, 1, current.pitch, this);
    m_volume = makeSlider(VoiceSettings::kVolumeMin, VoiceSettings::kVolumeMax, 5, current.volume, this);
    m_speedValue = new QLabel(this);
    m_pitchValue = new QLabel(this);
    m_volumeValue = new QLabel(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("音声エンジン："), new QLabel(engine.engineName(), this));
    form->addRow(QStringLiteral("声："), m_voice);
    form->addRow(QStringLiteral("速さ："), withValue(m_speed, m_speedValue, this));
    form->addRow(QStringLiteral("高さ："), withValue(m_pitch, m_pitchValue, this));
    form->addRow(QStringLiteral("音量："), withValue(m_volume, m_volumeValue, this));

    m_test = new QPushButton(QStringLiteral("テスト"), this);
    m_test->setEnabled(engine.isAvailable());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // ActionRole emits neither accepted nor rejected, so a test leaves the dialog open.
    buttons->addButton(m_test, QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_speed, &QSlider::valueChanged, this, &VoiceDialog::showValues);
    connect(m_pitch, &QSlider::valueChanged, this, &VoiceDialog::showValues);
    connect(m_volume, &QSlider::valueChanged, this, &VoiceDialog::showValues);
    connect(m_test, &QPushButton::clicked, this, &VoiceDialog::test);
    connect(buttons, &QDialogButtonBox::accepted, this, &VoiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &VoiceDialog::reject);
    // The sliders got their values before the signals were connected, so the labels would stay
    // empty without this first call.
    showValues();
}

VoiceDialog::~VoiceDialog() = default;

// open() is window-modal and does not wait for the answer. The returned pointer dangles once the
// dialog has closed and deleted itself, so a caller that keeps it needs a QPointer.
VoiceDialog* VoiceDialog::openFor(SpeechEngine& engine, QWidget* owner, const QString& caption)
{
    auto* dialog = new VoiceDialog(engine, caption, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

VoiceSettings VoiceDialog::chosen() const
{
    VoiceSettings s;
    s.voice = m_voice->currentData().toString();
    s.speed = m_speed->value();
    s.pitch = m_pitch->value();
    s.volume = m_volume->value();
    return s;
}

QString VoiceDialog::sampleText()
{
    return QStringLiteral("毎度ご乗車ありがとうございます。次は、市役所前です。");
}

void VoiceDialog::test()
{
    if (!m_engine)
        return;
    m_tested = true;
    m_engine->speakWith(sampleText(), chosen());
}

void VoiceDialog::accept()
{
    if (m_engine) {
        // Only the sample is cut off: an announcement that was playing when the dialog opened goes on.
        if (m_tested)
            m_engine->stop();
        // The settings hold for this run either way; a file that could not be written is said once.
        QString reason;
        if (!m_engine->setSettings(chosen(), &reason))
            MsgBox::plain(parentWidget(), saveFailureText(m_engine->configFile(), reason));
    }
    QDialog::accept();
}

// Escape and the window's close button arrive here as well, through QDialog, so a sample is cut
// off on those ways out too.
void VoiceDialog::reject()
{
    if (m_engine && m_tested)
        m_engine->stop();
    QDialog::reject();
}

void VoiceDialog::showValues()
{
    m_speedValue->setText(QStringLiteral("%1%").arg(m_speed->value()));
    const int pitch = m_pitch->value();
    // A plus sign marks a raised pitch: 3 shows as +3, while 0 and −2 show as they are.
    m_pitchValue->setText(pitch > 0 ? QStringLiteral("+%1").arg(pitch) : QString::number(pitch));
    m_volumeValue->setText(QStringLiteral("%1%").arg(m_volume->value()));
}
