#pragma once

// Drives whole exams through the real windows: a question database with every question
// of the edition, an application with every window registered, and the clicks a
// candidate makes.

#include "application.h"
#include "mainwindow.h"
#include "examwindow.h"
#include "registration.h"
#include "testsupport.h"
#include "window.h"
#include "names.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <optional>

namespace vextor {

class ExamRun
{
public:
    // `questions` per exam; -1: the edition's ExamLength. Keys: the first answer.
    explicit ExamRun(bool demo, int questions = -1, const QString &fileName = QString())
        : profile(demo ? demoEdition() : fullEdition())
        , db(fileName.isEmpty() ? profile.databaseFile : fileName, demo ? TestDatabase::demoTables() : QStringList())
    {
        m_app.emplace(profile, db.folder());
        const int count = questions < 0 ? profile.examLength : questions;
        for (int exam : profile.examsOffered)
            db.addQuestions(exam, count);
        db.setTestInformation({QStringLiteral("QELN test exam"), QStringLiteral("A. Author"), QStringLiteral("2026"),
                               QStringLiteral("What the exam covers."), QStringLiteral("No warranty."),
                               QString::number(profile.examLength)});
        registerWindows(t().app());
        t()->start();
    }

    const EditionProfile &profile;
    TestDatabase db;
    // The program on the database; restart() replaces it.
    TestApp &t() { return *m_app; }

    // The program killed and started again on the same files: every window and the
    // application go without a step of theirs running, as at a kill, and a new program
    // starts at its main window.
    // Its draws come from `seed`, as a new program's from a new moment.
    void restart(quint32 seed = 11)
    {
        m_app.reset();
        m_app.emplace(profile, db.folder(), seed);
        registerWindows(t().app());
        t()->start();
    }

    Windows &windows() { return t()->windows(); }
    bool visible(const QString &window) { return windows().isVisible(window); }
    bool loaded(const QString &window) { return windows().isLoaded(window); }

    template<class T = QWidget>
    T *control(const QString &window, const QString &name)
    {
        Window *w = windows().instance(window);
        if (!w || !w->form())
            return nullptr;
        return w->form()->findChild<T *>(name);
    }
    template<class T = QWidget>
    T *control(const QString &window, const char *name)
    {
        return control<T>(window, QString::fromLatin1(name));
    }
    QString text(const QString &window, const QString &name)
    {
        QWidget *c = control(window, name);
        return c ? c->property(qobject_cast<QLineEdit *>(c) || qobject_cast<QLabel *>(c) ? "text" : "plainText")
                       .toString()
                 : QString();
    }
    QString text(const QString &window, const char *name) { return text(window, QString::fromLatin1(name)); }
    void click(const QString &window, const QString &button)
    {
        auto *b = control<QAbstractButton>(window, button);
        QVERIFY2(b, qPrintable(button));
        b->click();
    }
    void click(const QString &window, const char *button) { click(window, QString::fromLatin1(button)); }

    // The Exam menu item k with the name typed at the prompt (a null name: Cancel).
    void chooseExam(int k, const QString &name = QStringLiteral("Ann Lee"))
    {
        t().dialogs().promptAnswers = {name};
        t()->windows().find<Form1>(names::Form1)->item(QStringLiteral("mnuExamsub%1").arg(k))->trigger();
    }
    // The whole start sequence: menu, prompt, "&Next >>", OK.
    Form211 *startExam(int k, const QString &name = QStringLiteral("Ann Lee"))
    {
        chooseExam(k, name);
        click(names::frmSplash, controls::Command1);
        click(names::Dialog, controls::OKButton);
        return exam();
    }
    Form211 *exam() { return windows().find<Form211>(names::Form211); }

    // Every question of every exam gets an exhibit image of its own.
    void giveEveryQuestionAnExhibit()
    {
        QVERIFY(QDir(db.folder()).mkpath(QStringLiteral("pics")));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        for (int id = 1; id <= profile.examLength; ++id)
            QVERIFY(image.save(db.folder() + QStringLiteral("/pics/q%1.png").arg(id)));
        for (int exam : profile.examsOffered) {
            for (const QString &table : {QStringLiteral("exam%1").arg(exam), QStringLiteral("exam%1%1").arg(exam)})
                db.exec(QStringLiteral("UPDATE %1 SET diagram1 = 'pics/q' || ID || '.png'").arg(table));
        }
    }

    qint64 currentId() { return text(names::Form211, controls::Text1).toLongLong(); }
    // Ticks the boxes of `choices` on the current question.
    void answer(const TestDatabase::Choices &choices)
    {
        for (int i = 0; i < 4; ++i) {
            auto *box = control<QAbstractButton>(names::Form211, QStringLiteral("Check%1").arg(i + 1));
            if (box->isChecked() != bool(choices[i]))
                box->click();
        }
    }
    // The IDs in the order the exam window shows them, from its first question.
    QList<qint64> drawnIds()
    {
        return db.ids(QStringLiteral("SELECT ID FROM tblRandom ORDER BY sl_no"));
    }

private:
    std::optional<TestApp> m_app;
};

} // namespace vextor
