// SPDX-License-Identifier: MIT
// Fakes of the windows, options, sound and announcements that record every call in one log, so a
// test can read both the resulting state and the order of effects.
#pragma once

#include "core/ports.h"
#include "platform/dialogs/message_box.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

// Stands in for the ports the core talks to, so a test can drive it without real windows, sound or
// ticket drawing. A test sets plain fields such as panel.list2 or options.sounds, hands over
// FakeWorld::ports, then reads the fields the setters changed and the lines in the shared CallLog.
// Effects from different fakes land in that one log in call order, so display, sound and waits can
// be compared by position. Queries are not logged, and FakeOptions, which has only queries, takes
// no log.
struct CallLog
{
    QStringList entries;
    void add(const QString& entry) { entries.append(entry); }
    // Gives the first match, or -1 if there is none. As -1 is below any real position, a test that
    // one entry precedes another also has to check that the first was found. Prefixes need their
    // closing bracket to be exact: "Degit(1" also matches "Degit(12)=5".
    qsizetype indexOf(const QString& prefix) const
    {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].startsWith(prefix))
                return i;
        return -1;
    }
    QStringList matching(const QString& prefix) const
    {
        QStringList out;
        for (const QString& e : entries)
            if (e.startsWith(prefix))
                out.append(e);
        return out;
    }
};

class FakeDisplay : public FareDisplayPort
{
public:
    explicit FakeDisplay(CallLog& log) : m_log(log) {}
    // The map keeps the variant itself while the log holds only its toString, so check degits when
    // the type matters.
    void setDegitValue(int index, const QVariant& value) override
    {
        degits[index] = value;
        m_log.add(QStringLiteral("Degit(%1)=%2").arg(index).arg(value.toString()));
    }
    // Writes into the same map as setDegitValue, so the later of the two calls wins for an index.
    void resetDegit(int index, bool lit) override
    {
        degits[index] = lit ? QVariant(QStringLiteral("8888")) : QVariant(QString());
        m_log.add(QStringLiteral("ResetDegit(%1,%2)").arg(index).arg(lit ? 1 : 0));
    }
    int16_t tsugiwaMode() const override { return mode; }
    void setTsugiwaMode(int16_t m) override
    {
        mode = m;
        m_log.add(QStringLiteral("TsugiwaMode=%1").arg(m));
    }
    // Copies the mode at this moment, so later changes do not count: mode 1, then a name, then
    // mode 2 leaves chimeiMode at 1.
    void setChimei(const QString& name) override
    {
        chimei = name;
        chimeiMode = mode;
        m_log.add(QStringLiteral("SetChimei(%1)").arg(name));
    }
    bool timeDegitVisible() const override { return timeVisible; }
    void setTimerEnabled(bool enabled) override
    {
        timerEnabled = enabled;
        m_log.add(QStringLiteral("Timer1=%1").arg(enabled ? 1 : 0));
    }
    void setTimeDegitValue(int index, const QVariant& value) override
    {
        m_log.add(QStringLiteral("TimeDegit(%1)=%2").arg(index).arg(value.toString()));
    }

    QMap<int, QVariant> degits;
    int16_t mode = 0;
    QString chimei;
    // Starts at -1 while mode starts at 0, so a name set in the initial mode differs from no name
    // set.
    int16_t chimeiMode = -1; ///< the lead-in mode in force when the name was set
    bool timeVisible = false;
    bool timerEnabled = false;

private:
    CallLog& m_log;
};

class FakePanel : public PanelPort
{
public:
    explicit FakePanel(CallLog& log) : m_log(log) {}
    // An index outside the list gives an empty string, so the panel can be read before setLists is
    // called.
    QString routeListDigit(int i) const override { return list2.value(i); }
    QString sectionListDigit(int i) const override { return list3.value(i); }
    QString keypadRoute() const override { return label2.value(0); }
    QString keypadSection() const override { return label2.value(2); }
    bool lateNightFares() const override { return lateNight; }
    int ticketCompany() const override { return company; }
    void setControlEnabled(PanelControl control, bool enabled) override
    {
        enabledState[control] = enabled;
        m_log.add(QStringLiteral("Enable(%1,%2)").arg(static_cast<int>(control)).arg(enabled ? 1 : 0));
    }
    void clearTicketPreview() override { m_log.add(QStringLiteral("ClearPreview")); }
    // There is no surface to paint on; FakeTicket ignores the pointer it is given, so null does no
    // harm there.
    QPaintDevice* ticketPreviewSurface() override { return nullptr; }
    void refreshTicketPreview() override { m_log.add(QStringLiteral("RefreshPreview")); }
    /// Through the real seam, so tests read the boxes from MsgBox::shown().
    void showMessage(const QString& text) override { MsgBox::plain(nullptr, text); }

    /// Sets the five route lists and three section lists from digit texts ("00012", "003").
    void setLists(const QString& route, const QString& section)
    {
        // Clearing makes a second call replace the digits instead of adding to them. Lengths are
        // not checked: route "12" yields two entries, and routeListDigit(2) is then empty.
        list2.clear();
        list3.clear();
        for (qsizetype i = 0; i < route.size(); ++i)
            list2.append(route.mid(i, 1));
        for (qsizetype i = 0; i < section.size(); ++i)
            list3.append(section.mid(i, 1));
    }

    QStringList list2, list3;
    QMap<int, QString> label2;
    bool lateNight = false;
    int company = 0;
    QMap<PanelControl, bool> enabledState;

private:
    CallLog& m_log;
};

class FakeOptions : public OptionsPort
{
public:
    QString fareFolder() const override { return text2.value(0); }
    QString announcementFolder() const override { return text2.value(1); }
    QString routeSettingSound() const override { return sounds.value(0); }
    QString resetSound() const override { return sounds.value(1); }
    QString stepSound() const override { return sounds.value(7); }
    // Shares its entries with stepSound: value 0 gives entry 7, the same one, and value 3 gives
    // entry 10.
    QString stepSoundForValue(int value) const override { return sounds.value(7 + value); }
    bool stepSoundAlways() const override { return oneSteppingSound; }
    int stepSoundColumn() const override { return stepColumn; }
    bool stepSoundWaits() const override { return synchronousStep; }
    bool ticketDateIs(TicketDateChoice choice) const override { return dateChoice == static_cast<int>(choice); }
    QString fixedTicketDate() const override { return fixedDate; }
    // Only a stored 1 counts as shown, and a missing entry reads as 0. Key 4 is taken by
    // stopPositionFromZero in check3 and by infoFareColumn in combo4.
    bool infoNumberShown(InfoNumber number) const override { return check3.value(static_cast<int>(number), 0) == 1; }
    int infoNumberCell(InfoNumber number) const override { return combo4.value(static_cast<int>(number), 0); }
    int infoFareColumn() const override { return combo4.value(4, 0); }
    bool stopPositionFromZero() const override { return check3.value(4, 0) == 1; }
    int leadInMode() const override { return tsugiwa; }
    bool ticketPreviewUsed() const override { return usePreview; }
    QString ticketPluginPath() const override { return pluginPath; }

    QMap<int, QString> text2, sounds;
    int dateChoice = 0;
    // The same day as the FakeHost clock, so a test that tells a fixed date from today's has to
    // change one of them.
    QString fixedDate = QStringLiteral("2008/01/14");
    QMap<int, int> check3, combo4;
    int stepColumn = 0;
    int tsugiwa = 0;
    bool oneSteppingSound = true;
    bool synchronousStep = false;
    bool usePreview = false;
    QString pluginPath;
};

class FakeSound : public SoundPort
{
public:
    explicit FakeSound(CallLog& log) : m_log(log) {}
    void PlaySnd(const QString& file, const QString& channel, int16_t wait, int16_t pause) override
    {
        m_log.add(QStringLiteral("PlaySnd(%1,%2,%3,%4)").arg(file, channel).arg(wait).arg(pause));
    }

private:
    CallLog& m_log;
};

class FakeTape : public TapePort
{
public:
    explicit FakeTape(CallLog& log) : m_log(log) {}
    void LoadTapeData(const QString& folder, const QString& route) override
    {
        m_log.add(QStringLiteral("LoadTapeData(%1,%2)").arg(folder, route));
    }
    bool TapeAvailable() const override { return available; }
    bool available = true;

private:
    CallLog& m_log;
};

class FakeTicket : public TicketPort
{
public:
    explicit FakeTicket(CallLog& log) : m_log(log) {}
    // The paint device is neither drawn on nor logged; the other eight arguments are logged in
    // parameter order.
    void KX4_DrawSeiriken(const QString& pluginPath, QPaintDevice*, const QString& stopName, const QString& dateText,
                          const QString& timeText, int32_t routeNumber, int16_t ticketNumber, int16_t stopNumber,
                          int16_t companyIndex) override
    {
        m_log.add(QStringLiteral("DrawSeiriken(%1,%2,%3,%4,%5,%6,%7,%8)")
                      .arg(pluginPath, stopName, dateText, timeText)
                      .arg(routeNumber)
                      .arg(ticketNumber)
                      .arg(stopNumber)
                      .arg(companyIndex));
    }

private:
    CallLog& m_log;
};

class FakeHost : public HostPort
{
public:
    explicit FakeHost(CallLog& log) : m_log(log) {}
    // Returns at once and leaves clock alone, so now() gives the same time after a hold unless the
    // test moves it.
    void holdMilliseconds(int ms) override { m_log.add(QStringLiteral("Hold(%1)").arg(ms)); }
    QDateTime now() const override { return clock; }
    // Single-digit hour, minute and second show whether formatted times are padded with zeros.
    QDateTime clock{QDate(2008, 1, 14), QTime(9, 5, 7)};

private:
    CallLog& m_log;
};

/// All fakes wired together.
struct FakeWorld
{
    // Has to stay ahead of the fakes: members are built in declaration order and destroyed in
    // reverse, so the log outlives the references they keep to it.
    CallLog log;
    FakeDisplay display{log};
    FakePanel panel{log};
    FakeOptions options;
    FakeSound sound{log};
    FakeTape tape{log};
    FakeTicket ticket{log};
    FakeHost host{log};
    CorePorts ports{display, panel, options, sound, tape, ticket, host};
};
