// SPDX-License-Identifier: MIT
// The engine interface's shared part: settings and their config file, the null engine, and the
// choice of back end.
#include "platform/media/speech.h"

#include "platform/base/safe_file.h"
#include "platform/media/speech_openjtalk.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

// Each number saturates at its nearest bound: speed 500 becomes 200 and pitch -40 becomes -12. The
// voice id is copied unchecked, because only effective() compares it with the voices installed.
VoiceSettings VoiceSettings::clamped() const
{
    VoiceSettings s = *this;
    s.speed = std::clamp(speed, kSpeedMin, kSpeedMax);
    s.pitch = std::clamp(pitch, kPitchMin, kPitchMax);
    s.volume = std::clamp(volume, kVolumeMin, kVolumeMax);
    return s;
}

namespace VoiceConfig {

namespace {

// A field keeps its default unless it holds a whole number.
void readInt(const QJsonObject& object, QLatin1StringView key, int& field)
{
    const QJsonValue value = object.value(key);
    // A missing key yields an undefined value, which is not a double either, so absent and
    // mistyped fields both leave the default in place.
    if (!value.isDouble())
        return;
    const double d = value.toDouble();
    // Far outside every range, and keeps the conversion to int defined.
    if (d < -1.0e6 || d > 1.0e6)
        return;
    // The cast drops a fraction, so 120.7 becomes 120. A speed of 900 also gets through here, and
    // parse() then brings it down to 200.
    field = static_cast<int>(d);
}

} // namespace

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/speech.json");
}

VoiceSettings parse(QByteArrayView bytes)
{
    // Starts out as the defaults, so every early return and every field skipped below falls back
    // to them.
    VoiceSettings s;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    // Valid JSON may also have an array at its top level, hence the separate object check.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return s;
    const QJsonObject object = doc.object();
    if (const QJsonValue voice = object.value(QLatin1StringView("voice")); voice.isString())
        s.voice = voice.toString();
    readInt(object, QLatin1StringView("speed"), s.speed);
    readInt(object, QLatin1StringView("pitch"), s.pitch);
    readInt(object, QLatin1StringView("volume"), s.volume);
    return s.clamped();
}

// Clamps before writing, so the numbers in the output are in range whatever the caller passes. The
// keys must stay the same as those parse() looks up.
QByteArray serialize(const VoiceSettings& settings)
{
    const VoiceSettings s = settings.clamped();
    QJsonObject object;
    object.insert(QLatin1StringView("voice"), s.voice);
    object.insert(QLatin1StringView("speed"), s.speed);
    object.insert(QLatin1StringView("pitch"), s.pitch);
    object.insert(QLatin1StringView("volume"), s.volume);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

VoiceSettings load(const QString& path)
{
    // The file is a handful of lines; anything large is not ours.
    constexpr qint64 kMaxBytes = qint64(64) * 1024;
    QByteArray bytes;
    if (!SafeFile::readRegularFile(path, kMaxBytes, bytes))
        return VoiceSettings();
    return parse(bytes);
}

bool save(const QString& path, const VoiceSettings& settings, QString* error)
{
    // mkpath() also succeeds when the folder already exists, so only an empty path or a folder
    // that cannot be made ends here.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("フォルダを作れません");
        return false;
    }
    return SafeFile::writeFile(path, serialize(settings), error);
}

} // namespace VoiceConfig

SpeechEngine::SpeechEngine(QObject* parent) : QObject(parent) {}

SpeechEngine::~SpeechEngine() = default;

// Goes through the virtual speakWith(), so a back end implements speaking once for both calls.
void SpeechEngine::speak(const QString& text)
{
    speakWith(text, m_settings);
}

bool SpeechEngine::setSettings(const VoiceSettings& settings, QString* error)
{
    const VoiceSettings next = settings.clamped();
    // Compared after clamping: asking for speed 250 when 200 is already set changes nothing and
    // keeps the synthesised texts.
    if (next != m_settings)
        dropCache();
    m_settings = next;
    // Without a config file nothing is written and the call counts as a success.
    return m_configPath.isEmpty() || VoiceConfig::save(m_configPath, m_settings, error);
}

// An empty path brings back the defaults and turns off saving in setSettings().
void SpeechEngine::useConfigFile(const QString& path)
{
    m_configPath = path;
    m_settings = path.isEmpty() ? VoiceSettings() : VoiceConfig::load(path);
}

VoiceSettings SpeechEngine::effective(const VoiceSettings& settings) const
{
    VoiceSettings s = settings.clamped();
    const QList<VoiceInfo> installed = voices();
    const bool known =
        std::any_of(installed.begin(), installed.end(), [&](const VoiceInfo& v) { return v.id == s.voice; });
    // An id that matches no installed voice is replaced only in the returned copy; the stored
    // settings keep it.
    if (!known)
        s.voice = defaultVoice();
    return s;
}

QString SpeechEngine::defaultVoice() const
{
    const QList<VoiceInfo> installed = voices();
    return installed.isEmpty() ? QString() : installed.first().id;
}

QString NullSpeechEngine::engineName() const
{
    return QStringLiteral("なし");
}

// Never returns null. A null `output` skips Open JTalk altogether.
std::unique_ptr<SpeechEngine> createSpeechEngine(std::unique_ptr<SpeechOutput> output, const QString& configPath)
{
    std::unique_ptr<SpeechEngine> engine;
    if (output) {
        // The engine takes over `output`, so if it proves unavailable both are destroyed at the
        // end of this block, and the fallbacks work without it.
        auto jtalk = std::make_unique<OpenJTalkEngine>(OpenJTalkInstallation::find(), std::move(output));
        if (jtalk->isAvailable())
            engine = std::move(jtalk);
    }
    if (!engine) {
        engine = createQtSpeechEngine();
        if (engine && !engine->isAvailable())
            engine.reset();
    }
    if (!engine)
        engine = std::make_unique<NullSpeechEngine>();
    // Done once the back end is settled, so whichever engine was chosen loads the same file.
    engine->useConfigFile(configPath);
    return engine;
}
