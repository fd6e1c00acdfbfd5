#pragma once

// One whole exam through the real windows, on the database file (and exhibits) in
// `folder`: every question answered with its key, every exhibit opened and closed, a
// perfect score, and Exit leaving the response table as it was shipped.

#include "database.h"
#include "examwindow.h"
#include "mainwindow.h"
#include "names.h"
#include "registration.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace vextor {

namespace wholeexam {

template<class T = QWidget>
T *control(Application &app, const QString &window, const QString &name)
{
    Window *w = app.windows().instance(window);
    return w && w->form() ? w->form()->findChild<T *>(name) : nullptr;
}

// False when the button is not there; the caller stops then (QVERIFY), as nothing after
// it would find the window it expects.
[[nodiscard]] inline bool click(Application &app, const QString &window, const QString &button)
{
    auto *b = control<QAbstractButton>(app, window, button);
    if (!b) {
        qWarning("no button %s", qPrintable(window + QLatin1Char('.') + button));
        return false;
    }
    b->click();
    return true;
}

// The text of a label, line or text box of `window`; null when it is not there.
inline QString text(Application &app, const QString &window, const QString &name)
{
    QWidget *c = control(app, window, name);
    if (!c)
        return QString();
    return c->property(qobject_cast<QLabel *>(c) || qobject_cast<QLineEdit *>(c) ? "text" : "plainText").toString();
}

} // namespace wholeexam

inline void takeWholeExam(const EditionProfile &profile, const QString &folder, int exam)
{
    using wholeexam::click;
    using wholeexam::control;
    using wholeexam::text;
    TestApp t(profile, folder);
    registerWindows(t.app());
    t->start();

    // The key of every question, read beside the program's own connections.
    QHash<qint64, QList<bool>> key;
    {
        store::Connection connection(QStringLiteral("key"), t->database());
        QVERIFY(connection.isOpen());
        QSqlQuery query(connection.database());
        QVERIFY(query.exec(QStringLiteral("SELECT * FROM exam%1%1").arg(exam)));
        while (query.next()) {
            QList<bool> flags;
            for (int n = 1; n <= 4; ++n)
                flags << query.value(QStringLiteral("correctanswer%1").arg(n)).toBool();
            key.insert(query.value(QStringLiteral("ID")).toLongLong(), flags);
        }
    }
    QCOMPARE(key.size(), profile.examLength);

    t.dialogs().promptAnswers = {QStringLiteral("Grace Hopper")};
    Form1 *main = t->windows().find<Form1>(names::Form1);
    QVERIFY(main && main->item(QStringLiteral("mnuExamsub%1").arg(exam)));
    main->item(QStringLiteral("mnuExamsub%1").arg(exam))->trigger();
    QCOMPARE(text(t.app(), names::frmSplash, QStringLiteral("Text6")), QString::number(profile.examLength));
    QVERIFY(click(t.app(), names::frmSplash, controls::Command1));
    QVERIFY(click(t.app(), names::Dialog, controls::OKButton));
    QVERIFY(t->windows().isVisible(names::Form211));

    QSet<qint64> seen;
    int exhibits = 0;
    for (int i = 0; i < profile.examLength; ++i) {
        const qint64 id = text(t.app(), names::Form211, controls::Text1).toLongLong();
        QVERIFY(!seen.contains(id));
        seen.insert(id);
        for (int n = 1; n <= 4; ++n) {
            if (key.value(id).value(n - 1))
                QVERIFY(click(t.app(), names::Form211, QStringLiteral("Check%1").arg(n)));
        }
        QWidget *picture = control(t.app(), names::Form211, controls::Picture1);
        QVERIFY(picture);
        if (picture->isVisible()) {
            ++exhibits;
            QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(4, 4));
            QVERIFY2(t->windows().isVisible(names::Form2C), qPrintable(t->state().ExhibitPath));
            QVERIFY(click(t.app(), names::Form2C, controls::Command1));
            QVERIFY(t->windows().isVisible(names::Form211));
        }
        QVERIFY(click(t.app(), names::Form211, controls::CmdNextQ));
    }
    QCOMPARE(seen.size(), profile.examLength);
    QVERIFY(exhibits > 0);
    QVERIFY(t.dialogs().messages.isEmpty());

    QVERIFY(click(t.app(), names::Form211, controls::cmdEndExam));
    QCOMPARE(text(t.app(), names::Form3, controls::lblScoreObtained), QStringLiteral("1000/1000"));
    QCOMPARE(text(t.app(), names::Form3, QStringLiteral("Label1")), QStringLiteral("Congratulations!"));
    QCOMPARE(text(t.app(), names::Form3, QStringLiteral("lblCandName")), QStringLiteral("Grace Hopper"));

    QVERIFY(click(t.app(), names::Form3, controls::CmdExit));
    QVERIFY(t->windows().isVisible(names::Form1));
    store::Connection connection(QStringLiteral("check"), t->database());
    QSqlQuery query(connection.database());
    QVERIFY(query.exec(QStringLiteral("SELECT sum(correctanswer1 + correctanswer2 + correctanswer3 + correctanswer4)"
                                      " FROM exam%1").arg(exam)));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

} // namespace vextor
