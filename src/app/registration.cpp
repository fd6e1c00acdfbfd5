/*
 * Fills the window registry with a factory for each window name; the windows themselves are built
 * later, when the registry calls a factory. The add template covers classes made from the
 * application alone. The wrong-answer and review windows are added per exam number, and only where
 * the edition offers that exam or review. Each captures its number in its factory.
 */
#include "registration.h"

#include "aboutbox.h"
#include "examinfo.h"
#include "examwindow.h"
#include "exhibitviewer.h"
#include "helppages.h"
#include "historywindow.h"
#include "lrssettingswindow.h"
#include "mainwindow.h"
#include "notice.h"
#include "practicewindow.h"
#include "reviewwindow.h"
#include "scoresheet.h"
#include "showanswer.h"
#include "wronganswerwindow.h"

#include "application.h"

#include "names.h"

namespace vextor {

namespace {

// Wraps W's constructor in a lambda taking the Application, the factory shape Windows::add
// expects.
template<class W>
void add(Windows &windows, const QString &name)
{
    windows.add(name, [](Application &a) { return new W(a); });
}

} // namespace

void registerWindows(Application &app)
{
    Windows &windows = app.windows();
    add<Form1>(windows, names::Form1);
    add<frmSplash>(windows, names::frmSplash);
    add<Dialog>(windows, names::Dialog);
    add<Form211>(windows, names::Form211);
    add<Form5>(windows, names::Form5);
    add<Form3>(windows, names::Form3);
    add<Form2C>(windows, names::Form2C);
    for (int k = 1; k <= ExamCount; ++k) {
        if (app.profile().offersExam(k))
            windows.add(names::wrongAnswerWindow(k), [k](Application &a) { return new WrongAnswerWindow(a, k); });
        if (app.profile().offersReview(k))
            windows.add(names::reviewWindow(k), [k](Application &a) { return new ReviewWindow(a, k); });
    }
    add<Form31>(windows, names::Form31);
    add<Form32>(windows, names::Form32);
    add<Form33>(windows, names::Form33);
    add<Form34>(windows, names::Form34);
    add<frmAbout>(windows, names::frmAbout);
    add<HistoryWindow>(windows, names::frmHistory);
    add<PracticeWindow>(windows, names::frmPractice);
    add<frmLrsSettings>(windows, names::frmLrsSettings);
}

} // namespace vextor
