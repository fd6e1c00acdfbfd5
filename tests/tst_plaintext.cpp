// Text from the database or from the candidate is shown as it is written: markup in a
// question, an answer, an explanation, the exam's information or the candidate's name
// reaches the screen as literal characters, never as formatting or an image.

#include "examdriver.h"
#include "exhibitcontrol.h"
#include "exhibitfile.h"
#include "exhibitnavigation.h"
#include "seams.h"
#include "names.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace vextor;

namespace {

// Markup that rich text would turn into bold, an ampersand, italics and an image.
QString marked(const QString &field)
{
    // Each field's name is appended, so every field gets a different text and a control showing
    // the wrong field fails the comparison. For example, marked("answer1") ends in " answer1".
    return QStringLiteral("<b>bold</b> &amp; <i>x</i> <img src=x> %1").arg(field);
}

// The candidate's name carries the same markup, so the score report is checked for text that came
// from the candidate as well as from the database.
const QString candidate = QStringLiteral("<b>Ann</b> &amp; <i>Lee</i> <img src=x>");

// The text a control shows, and whether it shows it as plain text.
QString shown(QWidget *control, bool *plain)
{
    *plain = true;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        *plain = label->textFormat() == Qt::PlainText;
        return label->text();
    }
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
        return edit->toPlainText();
    if (auto *edit = qobject_cast<QTextEdit *>(control))
        return edit->toPlainText();  // interpreted markup shows here as "bold & x"
    *plain = false;
    return {};
}

// Each control of `window` named in `fields` shows its field's text literally, and no
// control of the window interprets markup.
void checkWindow(ExamRun &run, const QString &window, const QList<QPair<const char *, QString>> &fields)
{
    // Beyond the named controls, every label whose text holds '<' must be plain text. No text edit
    // on the form may show the interpreted form "bold & x".
    QVERIFY2(run.visible(window), qPrintable(window));
    for (const auto &[name, text] : fields) {
        QWidget *control = run.control(window, name);
        QVERIFY2(control, name);
        bool plain = false;
        const QString actual = shown(control, &plain);
        QVERIFY2(plain, qPrintable(QStringLiteral("%1.%2 interprets markup").arg(window, QLatin1String(name))));
        QCOMPARE(actual, text);
    }
    const QWidget *form = run.windows().instance(window)->form();
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1Char('<')))
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
    for (QTextEdit *edit : form->findChildren<QTextEdit *>())
        QVERIFY2(!edit->toPlainText().contains(QStringLiteral("bold & x")), qPrintable(edit->objectName()));
}

} // namespace

class TestPlainText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWindowShowsMarkupLiterally_data();
    void everyWindowShowsMarkupLiterally();
    void messageBoxShowsMarkupLiterally();
};

void TestPlainText::everyWindowShowsMarkupLiterally_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("full edition") << false;
    QTest::newRow("demo edition") << true;
}

// Both exam tables get the same marked text in all six fields of every row. The bound values
// follow the order of the placeholders.
void TestPlainText::everyWindowShowsMarkupLiterally()
{
    QFETCH(bool, demo);
    ExamRun run(demo);
    for (const char *table : {"exam1", "exam11"}) {
        QSqlQuery update(run.db.db());
        QVERIFY(update.prepare(QStringLiteral("UPDATE %1 SET question = ?, answer1 = ?, answer2 = ?, answer3 = ?,"
                                              " answer4 = ?, explanation = ?")
                                   .arg(QLatin1String(table))));
        for (const char *field : {"question", "answer1", "answer2", "answer3", "answer4", "explanation"})
            update.addBindValue(marked(QLatin1String(field)));
        QVERIFY(update.exec());
    }
    const QStringList information = {QStringLiteral("test_name"),        QStringLiteral("author_name"),
                                     QStringLiteral("copyright_date"),   QStringLiteral("test_description"),
                                     QStringLiteral("test_disclaimer"),  QStringLiteral("number_of_questions")};
    // The information table is emptied first, so the window shows only the single row written from
    // the marked texts.
    run.db.exec(QStringLiteral("DELETE FROM \"Test Information\""));
    QStringList informationTexts;
    for (const QString &field : information)
        informationTexts.append(marked(field));
    run.db.setTestInformation(informationTexts);

    run.chooseExam(1, candidate);
    // The product name and Text1 both come from the test_name field.
    checkWindow(run, names::frmSplash,
                {{"lblProductName", marked(QStringLiteral("test_name"))},
                 {"Text1", marked(QStringLiteral("test_name"))},
                 {"Text2", marked(QStringLiteral("author_name"))},
                 {"Text3", marked(QStringLiteral("copyright_date"))},
                 {"Text4", marked(QStringLiteral("test_description"))},
                 {"Text5", marked(QStringLiteral("test_disclaimer"))},
                 {"Text6", marked(QStringLiteral("number_of_questions"))}});

    run.click(names::frmSplash, controls::Command1);
    run.click(names::Dialog, controls::OKButton);
    const QList<QPair<const char *, QString>> exam = {{"text2_0", marked(QStringLiteral("question"))},
                                                      {"text2_1", marked(QStringLiteral("answer1"))},
                                                      {"text2_2", marked(QStringLiteral("answer2"))},
                                                      {"text2_4", marked(QStringLiteral("answer3"))},
                                                      {"text2_5", marked(QStringLiteral("answer4"))}};
    checkWindow(run, names::Form211, exam);

    run.click(names::Form211, controls::Command1);
    checkWindow(run, names::Form5,
                {{"text2_0", marked(QStringLiteral("question"))},
                 {"text2_2", marked(QStringLiteral("answer1"))},
                 {"text2_3", marked(QStringLiteral("answer2"))},
                 {"text2_4", marked(QStringLiteral("answer3"))},
                 {"text2_5", marked(QStringLiteral("answer4"))},
                 {"Text3", marked(QStringLiteral("explanation"))}});
    run.click(names::Form5, controls::cmdEnd);

    run.click(names::Form211, controls::cmdEndExam);
    checkWindow(run, names::Form3, {{"lblCandName", candidate}});

    run.click(names::Form3, controls::CmdAnswers);
    checkWindow(run, names::wrongAnswerWindow(1),
                {{"Text1", marked(QStringLiteral("question"))},
                 {"Text2", marked(QStringLiteral("answer1"))},
                 {"Text3", marked(QStringLiteral("answer2"))},
                 {"Text4", marked(QStringLiteral("answer3"))},
                 {"Text5", marked(QStringLiteral("answer4"))},
                 {"Text6", marked(QStringLiteral("explanation"))}});
    run.click(names::wrongAnswerWindow(1), "cmdScoreRep");
    run.click(names::Form3, controls::CmdExit);

    // Opening the review of exam 1 from the main menu shows the exam's fields plus the explanation
    // in Text3.
    run.t()->windows().find<Form1>(names::Form1)->item(QStringLiteral("menuFileSubExam1"))->trigger();
    QList<QPair<const char *, QString>> review = exam;
    review.append({"Text3", marked(QStringLiteral("explanation"))});
    checkWindow(run, names::reviewWindow(1), review);
    // No message box may have come up anywhere along the way.
    QVERIFY(run.t().dialogs().messages.isEmpty());
}

void TestPlainText::messageBoxShowsMarkupLiterally()
{
    // An exhibit path from the database, in the production message box.
    const QString text = exhibitFailureMessage(QStringLiteral("<b>net</b>&amp;<img src=x>.png"),
                                               QStringLiteral("There is no file."));
    Qt::TextFormat format = Qt::RichText;
    QString boxText;
    // A zero-delay timer fires only once the message box's own event loop is running. It finds the
    // visible box, records its format and text, and clicks Ok, so that message() returns.
    QTimer::singleShot(0, this, [&] {
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                box = b;
        }
        QVERIFY(box);
        format = box->textFormat();
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // The real dialog implementation is used here rather than the test one, so the production
    // message box is the one checked.
    QtDialogs().message(text, QStringLiteral("Norvexa"), QMessageBox::Ok, QMessageBox::Warning);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(boxText, text);
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
