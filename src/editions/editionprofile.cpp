/*
 * Builds the two fixed edition profiles. makeFull sets every field. makeDemo starts from a full
 * profile and overwrites only what the demo changes, so any field it leaves alone keeps the full
 * edition's value; the title, the version numbers and the pass score of 690 are examples. The
 * notice and about texts are formatted from examLength and examMinutes, so each profile must set
 * those two before it builds the texts. fullEdition() and demoEdition() each build their profile
 * once, on first call, and always hand out a reference to that same object.
 */
#include "editionprofile.h"

#include "version.h"

namespace vextor {

namespace {

// The notice says what the edition's exam length and time are.
QString noticeText(const EditionProfile &p)
{
    // With the full values this reads "You will have 69 questions and have to answer in 75 minutes
    // or less."
    return QStringLiteral("You will have %1 questions and have to answer in %2 minutes or less. ")
        .arg(p.examLength)
        .arg(p.examMinutes);
}

EditionProfile makeFull()
{
    EditionProfile p;
    p.edition = EditionProfile::Edition::Full;
    p.programTitle = QStringLiteral("Norvexa");
    p.programVersion = QStringLiteral(VEXTOR_VERSION);
    p.versionMajor = VEXTOR_VERSION_MAJOR;
    p.versionMinor = VEXTOR_VERSION_MINOR;
    p.versionRevision = VEXTOR_VERSION_PATCH;
    p.databaseFile = QStringLiteral("qeln09.mdb");
    p.examLength = 69;
    p.exhibitBox = QSize(729, 473);  // Picture1: 10935 x 7095 twips, 15 to a pixel
    p.examMinutes = 75;
    p.passScore = 690;
    // All three exams and reviews are offered, so every Exam and Review menu item is enabled, and
    // the caption lists below hold one entry per exam in the same order.
    p.examsOffered = {1, 2, 3};
    p.reviewsOffered = {1, 2, 3};
    p.examMenuCaptions = {QStringLiteral("QELN E&xam #1"), QStringLiteral("QELN E&xam #2"),
                          QStringLiteral("QELN Ex&am #3")};
    p.reviewMenuCaptions = {QStringLiteral("Re&view Exam #1"), QStringLiteral("Rev&iew Exam #2"),
                            QStringLiteral("Revi&ew Exam #3")};
    p.examWindowInitialCaption = QStringLiteral("Exam");
    p.examWindowCaptions = {QStringLiteral("Exam #1"), QStringLiteral("Exam #2"), QStringLiteral("Exam #3")};
    p.showAnswerCaption = QStringLiteral("Show Answer");
    p.scoreSheetExamTitle = QStringLiteral("QELN (719-308) Practice Exam");
    p.wrongAnswersButtonCaption = QStringLiteral("&View Answers");
    p.wrongAnswerWindowInitialCaption = QStringLiteral("Correct Answers");
    p.wrongAnswerWindowCaptions = {QStringLiteral("Exam #1 wrong answers"), QStringLiteral("Exam #2 wrong answers"),
                                   QStringLiteral("Exam #3 wrong answers")};
    p.reviewWindowCaptions = {QStringLiteral("Review - Exam #1"), QStringLiteral("Review - Exam #2"),
                              QStringLiteral("Review - Exam #3")};
    p.exhibitWindowCaption = QStringLiteral("Exhibit");
    // Set only after examLength and examMinutes, because it formats them.
    p.noticeText = noticeText(p);
    p.aboutDescription = QStringLiteral("Each Exam contains %1 questions and you have to answer in %2 minutes or less. "
                                        "These practice exams conform to the Qellion Certification Board's "
                                        "objectives for the QELN exam.")
                             .arg(p.examLength)
                             .arg(p.examMinutes);
    // True: examFor(k) returns k, so exam k uses its own tables.
    p.followsExamCode = true;
    p.showAnswerHidesExamFirst = true;
    p.discardsShowAnswerOnReturn = true;
    p.exhibitHidesCaller = true;
    p.discardsWrongAnswersOnReturn = false;
    p.exhibitControlsAreButtons = true;
    return p;
}

EditionProfile makeDemo()
{
    // The demo starts as a copy of the full profile, and each assignment below replaces one value
    // while the rest stay.
    EditionProfile p = makeFull();
    p.edition = EditionProfile::Edition::Demo;
    p.databaseFile = QStringLiteral("qeln009.mdb");
    p.examLength = 20;
    p.exhibitBox = QSize(545, 401);  // Picture1: 8175 x 6015 twips
    p.examMinutes = 15;
    // Only exam 1 is offered. The menus still list three captions, and the items for exams 2 and 3
    // are the ones left disabled.
    p.examsOffered = {1};
    p.reviewsOffered = {1};
    p.examMenuCaptions = {QStringLiteral("QELN 719-308 &Exam #1 Demo"), QStringLiteral("QELN 719-308 E&xam #2"),
                          QStringLiteral("QELN 719-308 Ex&am #3")};
    p.reviewMenuCaptions = {QStringLiteral("&Review Exam #1 Demo"), QStringLiteral("Rev&iew Exam #2"),
                            QStringLiteral("Revi&ew Exam #3")};
    // Rebuilt here because the copy from makeFull still says 69 questions and 75 minutes. After
    // this line it reads 20 and 15.
    p.noticeText = noticeText(p);
    p.examWindowInitialCaption = QStringLiteral("Demo Exam");
    // Empty, so the exam window keeps "Demo Exam" for every exam.
    p.examWindowCaptions = {};
    p.showAnswerCaption = QStringLiteral("Show Answer!");
    p.scoreSheetExamTitle = QStringLiteral("QELN 719-308 Exam Demo");
    p.wrongAnswersButtonCaption = QStringLiteral("&View Wrong Answers");
    p.wrongAnswerWindowInitialCaption = QStringLiteral("Correct Answers -Demo Exam");
    p.wrongAnswerWindowCaptions = {};
    // One entry, matching the single offered review.
    p.reviewWindowCaptions = {QStringLiteral("Review - Demo Exam ")};
    p.exhibitWindowCaption = QStringLiteral("Image");
    p.aboutDescription = QStringLiteral("Demo Exam contains %1 questions and you have to answer in %2 minutes. "
                                        "These practice exams conform to the Qellion Certification Board's "
                                        "objectives for the QELN 719-308 exam.")
                             .arg(p.examLength)
                             .arg(p.examMinutes);
    // False: examFor returns 1 for any exam code, so the demo's draw, exam and Show Answer always
    // use exam 1's tables.
    p.followsExamCode = false;
    p.showAnswerHidesExamFirst = false;
    p.discardsShowAnswerOnReturn = false;
    p.exhibitHidesCaller = false;
    p.discardsWrongAnswersOnReturn = true;
    p.exhibitControlsAreButtons = false;
    return p;
}

} // namespace

const EditionProfile &fullEdition()
{
    // A function-local static is built on the first call, only once even if threads race for it,
    // and lives until the program ends, so the returned reference stays valid.
    static const EditionProfile profile = makeFull();
    return profile;
}

const EditionProfile &demoEdition()
{
    static const EditionProfile profile = makeDemo();
    return profile;
}

} // namespace vextor
