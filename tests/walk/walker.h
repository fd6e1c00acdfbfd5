#pragma once

// A random walk through the real program: at every step one of the things a user can do
// at that moment, picked from the windows on screen by a seeded generator, then a check
// that the program is still sound.

#include "editionprofile.h"
#include "practicequestion.h"
#include "testsupport.h"

#include <QHash>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>
#include <random>

class QAbstractButton;
class QAbstractItemView;
class QWidget;

namespace vextor {

class Walker
{
public:
    // Copies the shipped files of `profile`'s edition from `shippedFolder` and starts the
    // program on them.
    Walker(const EditionProfile &profile, quint32 seed, const QString &shippedFolder);
    ~Walker();

    // False with `failure` set when the copy of the shipped files could not be made.
    bool isReady(QString *failure) const;

    // One user action and the checks after it. False with `failure` set when a check
    // failed; the walk cannot go on then.
    bool step(int number, QString *failure);

    // The last `count` actions, one a line, for a failure message.
    QString lastActions(int count) const;

private:
    using Choices = std::array<int, 4>;
    struct Action
    {
        QString what;
        std::function<QString()> run;
    };
    enum class Kind { Menu, Button, Check, ClickLabel, Point, Key, CloseBox, Ticks, Kill, Item, KindCount };

    // A row of tblSession, as the last full check read it.
    struct Session
    {
        QString candidate;
        qint64 seconds = 0;
        int question = 0;
        QList<qint64> order;
        bool scored = false;
    };

    void startProgram();
    void readModel();
    void copyKeyTables();
    int changedKeyRows();

    QList<QWidget *> forms(bool visibleOnly) const;
    QList<Action> actions(Kind kind);
    void addButtonActions(QList<Action> &list, bool checks);
    QString pressButton(QWidget *form, QAbstractButton *button);
    QString pressLabel(QWidget *form, QWidget *widget);
    // An item of a list, table or tree: ticked, chosen or opened by the mouse or the keys.
    QString useItem(QWidget *form, QAbstractItemView *view);
    bool digitTicks(QWidget *form, int answer) const;
    QString noteTick(QWidget *form, int answer);
    Action tickBurst();
    QString randomName();

    bool check(QString *failure);
    bool checkDatabase(QString *failure);
    bool checkWindows(QString *failure);
    // The exam's session and the history against what the walk did; `exited`: the exam
    // whose score sheet this step left by Exit, or 0.
    bool checkProgress(QString *failure, int exited);
    // What a choice of an exam found and did: the question to continue an interrupted
    // exam, its answer, and a new exam's start with none of the ticks it did not make.
    bool followExamStart(QString *failure);
    bool readSessions(QString *failure);
    // The practice window against the file: one review per answered question, no card due
    // before the day of its last review, the flags as the window shows them, and a
    // blueprint mock's attempt in the history.
    bool checkPractice(QString *failure);
    bool fail(QString *failure, const QString &why);

    void log(const QString &line);

    const EditionProfile &m_profile;
    const quint32 m_seed;
    std::mt19937 m_random;
    QTemporaryDir m_folder;
    QString m_setupFailure;
    std::unique_ptr<TestApp> m_app;
    int m_starts = 0;
    QSqlDatabase m_db;
    QString m_connection;

    QStringList m_log;
    int m_step = 0;

    // What the database must hold: the key tables as they were at the start, and the
    // choices of each response table, changed only by the walk's own ticks and by Exit.
    QString m_keyCheck;
    // The file as the last full check saw it: its data version and the draw in order.
    qint64 m_checkedVersion = -1;
    bool m_modelChanged = true;
    QList<qint64> m_drawn;
    QHash<int, QHash<qint64, Choices>> m_expected;
    // The IDs of each key table in the review windows' order.
    QHash<int, QList<qint64>> m_keyIds;
    // The exam whose response table the loaded exam window writes to.
    QPointer<QWidget> m_examForm;
    int m_examOfForm = 0;

    // The sessions and the number of attempts the file must hold.
    QHash<int, Session> m_sessions;
    QHash<int, Session> m_sessionsBefore;  // as the step found them
    int m_attempts = 0;
    bool m_scoreSheetBefore = false;        // a score sheet was there before the step
    int m_kills = 0;

    // Set by an action, checked after it.
    bool m_exitRun = false;
    bool m_killed = false;
    // What a press did that it should not have, or failed to do.
    QString m_pressFailure;
    int m_exitExamCode = 0;
    struct Asked
    {
        QString text;
        QString title;
        QMessageBox::StandardButtons offered;
        QMessageBox::StandardButton answer;
    };
    QList<Asked> m_asked;

    // The practice session as the last step left it: the questions, how many of its answers
    // have been graded (each with its review written), whether it had finished.
    struct PracticeSeen
    {
        QList<QuestionRef> questions;
        int graded = 0;
        bool finished = false;
        bool mock = false;
    };
    PracticeSeen m_practice;
    int m_practiceReviews = 0;  // practice's reviews the file must hold
};

} // namespace vextor
