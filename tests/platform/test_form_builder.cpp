// SPDX-License-Identifier: MIT
// The form builder: rows made in order inside their containers, controls handed back by name with a
// checked cast, and every fault of a table (a misspelt container, a wrong kind, a missing name, a
// name twice) refused at once, never as a stray top-level window.
#include "platform/gui/form_builder.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <array>
#include <vector>

namespace {

// The kinds of control a row can ask for; make() turns each into one Qt widget class.
enum class Kind
{
    Frame,
    Label,
    Button
};

// One line of a form's table. An index of -1 marks a control outside any array, so its object name
// is the bare name, while index 1 of Frame1 becomes "Frame1(1)". An empty parent puts the control
// straight on the form.
struct Row
{
    Kind kind;
    QString name;
    int index;
    QString parent;
    int parentIndex;
};

// Handed to build() as the factory. The widget gets its parent at construction, so Qt deletes it
// along with its container and it does not become a top-level window.
QWidget* make(const Row& row, QWidget* parent)
{
    switch (row.kind) {
    case Kind::Frame:
        return new QGroupBox(parent);
    case Kind::Label:
        return new QLabel(parent);
    case Kind::Button:
        return new QPushButton(parent);
    }
    // Reached only by a value outside the enumerators.
    return nullptr;
}

const QString kFrame = QStringLiteral("Frame1");
const QString kNone;

} // namespace

class FormBuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_areMadeInsideTheirContainers_andFoundByName()
    {
        QWidget form;
        FormBuilder::Controls made(&form);
        // Both frames precede the rows that name them as parent. Label1 goes into Frame1(1) and
        // Command1(0) into Frame1(0), so a builder that ignored parentIndex would fail. Command1
        // has indices 0 and 2, which leaves a gap at 1.
        const std::vector<Row> rows{
            {Kind::Frame, kFrame, 0, kNone, -1},
            {Kind::Frame, kFrame, 1, kNone, -1},
            {Kind::Label, QStringLiteral("Label1"), -1, kFrame, 1},
            {Kind::Button, QStringLiteral("Command1"), 0, kFrame, 0},
            {Kind::Button, QStringLiteral("Command1"), 2, kNone, -1},
        };
        made.build(rows, make);

        std::array<QGroupBox*, 2> frames{};
        made.bindArray(frames, u"Frame1");
        QCOMPARE(frames[0]->parentWidget(), &form);
        QCOMPARE(frames[1]->objectName(), QStringLiteral("Frame1(1)"));
        QLabel* label = nullptr;
        made.bind(label, u"Label1");
        QCOMPARE(label->parentWidget(), frames[1]);
        QCOMPARE(label->objectName(), QStringLiteral("Label1"));
        // An index the table leaves out stays empty.
        std::array<QPushButton*, 3> buttons{};
        made.bindArray(buttons, u"Command1");
        QCOMPARE(buttons[0]->parentWidget(), frames[0]);
        QVERIFY(buttons[1] == nullptr);
        // bindArray() accepts the gap; the error comes when the empty slot is asked for through
        // element().
        QVERIFY_THROWS_EXCEPTION(RuntimeError, FormBuilder::element(buttons, 1));
        QCOMPARE(FormBuilder::element(buttons, 2), buttons[2]);
    }

    void tableFaults_throwAtOnce_data()
    {
        // Each row becomes the second line of a table whose first line makes Frame1 with index 0.
        // That is why Frame1 with index 1 is no container here, and why a label called Frame1 with
        // index 0 clashes although its kind differs.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("parentIndex");
        QTest::newRow("misspelt container") << QStringLiteral("Label1") << QStringLiteral("Frame9") << 0;
        QTest::newRow("container of another index") << QStringLiteral("Label1") << kFrame << 1;
        QTest::newRow("a name twice") << kFrame << QString() << 0;
    }

    void tableFaults_throwAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(int, parentIndex);
        // Counted before the form exists, so the form itself accounts for the one extra window
        // expected below.
        const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
        QWidget form;
        FormBuilder::Controls made(&form);
        const std::vector<Row> rows{
            {Kind::Frame, kFrame, 0, kNone, 0},
            {Kind::Label, name, 0, parent, parentIndex},
        };
        QVERIFY_THROWS_EXCEPTION(FormBuilder::TableError, made.build(rows, make));
        // Nothing was made outside the form.
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore + 1);
    }

    void lookUpFaults_throw()
    {
        QWidget form;
        FormBuilder::Controls made(&form);
        made.build(std::vector<Row>{{Kind::Button, QStringLiteral("Command1"), -1, kNone, -1}}, make);
        QLabel* label = nullptr;
        // The control exists but is a button, so binding it to a label pointer must fail; the next
        // line asks for a name that is not in the table.
        QVERIFY_THROWS_EXCEPTION(FormBuilder::TableError, made.bind(label, u"Command1"));
        QVERIFY_THROWS_EXCEPTION(FormBuilder::TableError, made.bind(label, u"Comand1"));
        std::array<QPushButton*, 2> buttons{};
        QVERIFY_THROWS_EXCEPTION(FormBuilder::TableError, made.bindArray(buttons, u"Command2"));
    }
};

QTEST_MAIN(FormBuilderTest)
#include "test_form_builder.moc"
