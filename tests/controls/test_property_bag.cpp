// SPDX-License-Identifier: MIT
// The stored settings reader of both controls: what each kind of stored value reads as, and that
// damage leaves the fallback rather than a value that was never stored.
#include "controls/property_bag.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Stores variants in a PropertyBag and compares what its typed readers return with expected
// numbers. Qt Test calls the _data slot first, then runs read_eachKindOfValue once per row, which
// builds a one-entry bag and picks the reader by the row's kind. Results are widened to qlonglong
// so that one column serves the integer, colour and boolean readers. A separate slot covers lookup
// by name, including the difference between a missing entry and one stored without a value.
class TestPropertyBag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_eachKindOfValue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qlonglong>("read");
        // Has to stay equal to the literal 7 passed in read_eachKindOfValue, or the rows that
        // expect the fallback fail.
        const qlonglong fallback = 7; // what every case is read with
        const auto text = [](const char* s) { return QVariant(QString::fromLatin1(s)); };

        QTest::newRow("int16 as stored") << u"int16"_s << QVariant(-300) << -300LL;
        QTest::newRow("int16 rounded up") << u"int16"_s << QVariant(4.6) << 5LL;
        QTest::newRow("int16 rounded down") << u"int16"_s << QVariant(-4.4) << -4LL;
        // 2.5 tells this rule apart from rounding halves to even, which would give 2.
        QTest::newRow("int16 half away from zero") << u"int16"_s << QVariant(2.5) << 3LL;
        QTest::newRow("int16 top") << u"int16"_s << QVariant(32767) << 32767LL;
        QTest::newRow("int16 bottom") << u"int16"_s << QVariant(-32768) << -32768LL;
        QTest::newRow("int16 past the top") << u"int16"_s << QVariant(32768) << fallback;
        // The stored number is below 32768 but rounds up to it, so the range has to be tested
        // after rounding.
        QTest::newRow("int16 rounds past the top") << u"int16"_s << QVariant(32767.5) << fallback;
        // The low 16 bits of 2^40 are zero, so plain narrowing would return 0 instead of 7.
        QTest::newRow("int16 huge") << u"int16"_s << QVariant(qlonglong(1) << 40) << fallback;
        QTest::newRow("int16 text number") << u"int16"_s << text(" 12 ") << 12LL;
        QTest::newRow("int16 grouped text") << u"int16"_s << text("1,000") << fallback;
        QTest::newRow("int16 word") << u"int16"_s << text("fast") << fallback;
        QTest::newRow("int16 empty text") << u"int16"_s << text("") << fallback;
        // True counts as -1 here, whereas QVariant's own toInt gives 1.
        QTest::newRow("int16 True") << u"int16"_s << QVariant(true) << -1LL;
        QTest::newRow("int16 NaN") << u"int16"_s << QVariant(qQNaN()) << fallback;
        QTest::newRow("int16 list") << u"int16"_s << QVariant(QVariantList{1}) << fallback;
        QTest::newRow("int16 null") << u"int16"_s << QVariant() << fallback;

        QTest::newRow("int32 top") << u"int32"_s << QVariant(2147483647LL) << 2147483647LL;
        QTest::newRow("int32 past the top") << u"int32"_s << QVariant(2147483648LL) << fallback;
        QTest::newRow("int32 huge double") << u"int32"_s << QVariant(1e12) << fallback;
        QTest::newRow("int32 infinity") << u"int32"_s << QVariant(qInf()) << fallback;

        QTest::newRow("colour signed") << u"color"_s << QVariant(-1) << -1LL;
        // 4294967295 has the same 32 bits as -1, so the unsigned form is folded into int32 rather
        // than refused.
        QTest::newRow("colour unsigned") << u"color"_s << QVariant(qlonglong(0xFFFFFFFF)) << -1LL;
        QTest::newRow("colour RGB") << u"color"_s << QVariant(0x80C0FF) << qlonglong(0x80C0FF);
        QTest::newRow("colour past 32 bits") << u"color"_s << QVariant(qlonglong(1) << 32) << fallback;
        QTest::newRow("colour below int32") << u"color"_s << QVariant(-2147483649LL) << fallback;
        QTest::newRow("colour as text") << u"color"_s << text("4210752") << 4210752LL;

        QTest::newRow("bool True text") << u"bool"_s << text(" true ") << 1LL;
        QTest::newRow("bool False text") << u"bool"_s << text("FALSE") << 0LL;
        QTest::newRow("bool number") << u"bool"_s << QVariant(-1) << 1LL;
        QTest::newRow("bool zero") << u"bool"_s << QVariant(0) << 0LL;
        QTest::newRow("bool zero text") << u"bool"_s << text("0") << 0LL;
        QTest::newRow("bool word") << u"bool"_s << text("yes?") << 1LL; // the fallback 7 reads True
        QTest::newRow("bool null") << u"bool"_s << QVariant() << 1LL;
    }
    void read_eachKindOfValue()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, stored);
        QFETCH(qlonglong, read);
        const PropertyBag bag({{QStringLiteral("p"), stored}});
        const QString name = QStringLiteral("P"); // names match in any case
        qlonglong got = 0;
        // A kind other than these three ends in the boolean reader, so a misspelt kind in a row is
        // not reported as such.
        if (kind == u"int16")
            got = bag.int16(name, 7);
        else if (kind == u"int32")
            got = bag.int32(name, 7);
        else if (kind == u"color")
            got = bag.color(name, 7);
        else
            got = bag.boolean(name, true) ? 1 : 0;
        QCOMPARE(got, read);
    }

    void value_missingOrPresent()
    {
        // "Empty" holds an invalid QVariant, so contains has to go by the name and not by whether
        // the value is valid.
        const PropertyBag bag(
            {{QStringLiteral("Value"), QStringLiteral("123")}, {QStringLiteral("Empty"), QVariant()}});
        QVERIFY(bag.contains(QStringLiteral("value")));
        QCOMPARE(bag.value(QStringLiteral("VALUE")), QVariant(QStringLiteral("123")));
        QVERIFY(bag.contains(QStringLiteral("empty")));
        QVERIFY(!bag.contains(QStringLiteral("Keta")));
        QVERIFY(!bag.value(QStringLiteral("Keta")).isValid());
        QCOMPARE(bag.int16(QStringLiteral("Keta"), 4), int16_t(4));
    }
};

// No application object is created, so tests added here cannot rely on a QCoreApplication instance
// or its event loop.
QTEST_APPLESS_MAIN(TestPropertyBag)
#include "test_property_bag.moc"
