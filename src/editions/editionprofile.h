#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace vextor {

// The values that make the full edition (Vextor) and the demo edition (Vextorlite)
// differ. A profile is fixed when a program is built: each main() passes one of the
// two constants below, and nothing changes it while the program runs.
struct EditionProfile
{
    enum class Edition { Full, Demo };

    Edition edition;

    QString programTitle;          // "Norvexa"; title of every message box without one
    QString programVersion;        // "2.5.0", from the project version
    int versionMajor;
    int versionMinor;
    int versionRevision;
    QString databaseFile;          // bare file name, looked for in the working directory
    int examLength;                // questions drawn per exam, denominator of the score
    QSize exhibitBox;              // the exhibit viewer's picture box in pixels; it clips a larger image
    int examMinutes;
    int passScore;                 // out of 1000
    QList<int> examsOffered;       // enabled Exam menu items, exams the notice's OK opens
    QList<int> reviewsOffered;     // enabled Review menu items

    QStringList examMenuCaptions;   // three, with access keys
    QStringList reviewMenuCaptions; // three, with access keys
    QString noticeText;

    // Exam window: the caption before its load step, then the caption of exam k
    // (empty list: the caption stays fixed).
    QString examWindowInitialCaption;
    QStringList examWindowCaptions;
    QString showAnswerCaption;
    QString scoreSheetExamTitle;
    QString wrongAnswersButtonCaption;
    // Wrong-answer window: the design caption, then the caption of exam k set at load
    // (empty list: the design caption stays).
    QString wrongAnswerWindowInitialCaption;
    QStringList wrongAnswerWindowCaptions;
    QStringList reviewWindowCaptions; // one per offered review
    QString exhibitWindowCaption;
    QString aboutDescription;

    // Behaviour that differs between the editions.
    bool followsExamCode;              // false: the draw, the exam and Show Answer always use exam 1
    bool showAnswerHidesExamFirst;     // order of hide(exam window) and show(Show Answer)
    bool discardsShowAnswerOnReturn;   // false: Return only unloads it, its clock carries on
    bool exhibitHidesCaller;           // false: the caller stays shown under the viewer
    bool discardsWrongAnswersOnReturn; // Score Report discards the wrong-answer window
    bool exhibitControlsAreButtons;    // "E x h i b i t" buttons shown at opening; else hidden pictures

    bool isDemo() const { return edition == Edition::Demo; }
    bool offersExam(int k) const { return examsOffered.contains(k); }
    bool offersReview(int k) const { return reviewsOffered.contains(k); }
    // The exam whose tables a step uses while ExamCode holds examCode.
    int examFor(int examCode) const { return followsExamCode ? examCode : 1; }
};

const EditionProfile &fullEdition();
const EditionProfile &demoEdition();

} // namespace vextor
