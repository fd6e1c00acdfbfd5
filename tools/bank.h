#pragma once

// A question bank: one exam's questions as an exam maker writes them, in a YAML source
// file (the format is described in data/README.md), or part of the practice pool, whose
// questions have two to six answers. load() and loadPool() read and check one file;
// checkObjectives() its objective tags against the blueprint that loadBlueprint() reads;
// checkDistinct() and checkSimilar() the questions of all files that go into one database;
// renderExhibit() turns an exhibit (SVG, PNG, JPEG or GIF) into the image the program shows.
//
// Every problem is reported as "file:line: what is wrong", the line being that of the
// offending entry, so an editor can jump to it. Nothing here writes files.

#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

class QImageReader;

namespace vextor {

namespace bank {

// An exam question has exactly ExamAnswers answers; a pool question LeastAnswers to
// MostAnswers, one or two of them correct.
constexpr int ExamAnswers = 4;
constexpr int LeastAnswers = 2;
constexpr int MostAnswers = 6;

// How hard a question is, as its `difficulty` key says: "easy" (one recalled fact),
// "medium" (a concept applied) or "hard" (several steps, or a calculation).
bool isDifficulty(const QString &value);
inline const QString HardDifficulty = QStringLiteral("hard");

struct Question
{
    qint64 id = 0;
    QString question;
    QStringList answers;           // four in an exam once loaded; two to six in a pool
    std::array<int, MostAnswers> key{}; // 1 where the answer is correct, else 0; 0 beyond the answers
    QString explanation;
    QString exhibit;               // file name in the exhibits folder (.svg, .png, .jpg, .jpeg, .gif); empty: none
    QString objective;             // the blueprint objective, "N.M"; empty: none given
    QString difficulty;            // easy, medium or hard; empty: none given
    QString calculation;           // the expression that computes the key; empty: not a calculation question
    int line = 0;                  // where the entry starts
    int exhibitLine = 0;
    int objectiveLine = 0;         // 0 when the question has no objective key
};

// The row of "Test Information" that describes the exam.
struct TestInformation
{
    QString testName;
    QString authorName;
    QString copyrightDate;
    QString testDescription;
    QString testDisclaimer;
    QString numberOfQuestions;
};

struct Bank
{
    QString path;                  // as given to load(), used in every message
    bool pool = false;             // a practice pool file: no test information, two to six answers
    TestInformation information;
    QList<Question> questions;     // in file order
};

// Reads and checks the source `path`; an exam needs exactly `expectedCount` questions
// (0: any number, for tools that read or write a bank outside a build).
// Returns false with every problem found in `errors` ("file:line: what is wrong").
// Exhibit files are only checked by renderExhibit().
bool load(const QString &path, int expectedCount, Bank *bank, QStringList *errors);
// The same for a bank's text held in memory; `path` names it in the messages.
bool loadText(const QByteArray &yaml, const QString &path, int expectedCount, Bank *bank, QStringList *errors);

// Reads and checks the practice pool file `path`: the key "questions" alone, any number of
// questions, each with two to six answers of which one or two are correct, and a
// difficulty. Otherwise as load().
bool loadPool(const QString &path, Bank *bank, QStringList *errors);
bool loadPoolText(const QByteArray &yaml, const QString &path, Bank *bank, QStringList *errors);

// Reads `path` as a pool file when it has no "test_information", else as an exam of any
// length: for banks that are only compared with, not built.
bool loadAny(const QString &path, Bank *bank, QStringList *errors);

// Checks that no question text comes twice among `banks` (within one file or across
// files; blanks and letter case do not count), nor repeats one of `apart` (banks a build
// must not copy from, such as the full edition's for the demo; not compared among
// themselves). Appends a message per repeat.
bool checkDistinct(const QList<Bank> &banks, const QList<Bank> &apart, QStringList *errors);

// The blueprint the exams follow: domains with their weights, and the objectives under
// them (format in data/README.md).
struct Objective
{
    QString key;                   // "N.M", N being its domain
    QString title;
    int domain = 0;
    int line = 0;
};

struct Domain
{
    int number = 0;
    QString title;
    double weight = 0;             // per cent of an exam's questions
    int line = 0;
};

struct Blueprint
{
    QString path;
    QList<Domain> domains;         // in file order
    QList<Objective> objectives;   // in file order

    const Objective *objective(const QString &key) const;  // null when unknown
    const Domain *domain(int number) const;
};

// Reads and checks the blueprint `path`: known keys only, domains numbered once, weights
// adding up to 100, each objective "N.M" once and under its domain N. False with every
// problem in `errors` ("file:line: what is wrong").
bool loadBlueprint(const QString &path, Blueprint *blueprint, QStringList *errors);

// Checks that every question of `bank` names an objective of `blueprint`: a missing one
// is reported at the question's line, an unknown one at its key.
bool checkObjectives(const Bank &bank, const Blueprint &blueprint, QStringList *errors);

// Checks that every objective of `blueprint` is asked by at least `least` questions of
// `banks` together (the exams and the pool of one database); each short one is reported
// at its line in the blueprint.
bool checkObjectiveCounts(const QList<Bank> &banks, const Blueprint &blueprint, int least, QStringList *errors);

// The exams of one database are equally hard: their counts of hard questions, and of
// calculation questions, lie within MixSpread of each other. (A file that gives one
// question's difficulty must give every one's: load() sees to it.)
constexpr int MixSpread = 2;
bool checkMix(const QList<Bank> &exams, QStringList *errors);

// Near-repeats. A question's shingles are the word bigrams of its text followed by its
// answers, letter case folded as Unicode full case folding does, every run of characters
// other than a-z and 0-9 separating words (a text of fewer than two words is one shingle).
// Two questions are near-repeats when their shingle sets have a Jaccard index of
// NearRepeat or more.
constexpr double NearRepeat = 0.30;
QSet<QString> shingles(const Question &question);
double similarity(const QSet<QString> &a, const QSet<QString> &b);

// A near-repeat among `banks`, or of a question of `apart` (as checkDistinct()), is
// refused: appended to `errors` at the later question, naming the earlier. Pairs whose
// question texts repeat exactly are left to checkDistinct(). The first
// MostNearRepeatsListed pairs are listed, in the order of the questions, and then how many
// more questions have a near-repeat. Only questions that share a rare enough shingle are
// compared (an index): a large bank of distinct questions takes memory in proportion to
// its size, and time nearly so.
constexpr int MostNearRepeatsListed = 25;
bool checkSimilar(const QList<Bank> &banks, const QList<Bank> &apart, QStringList *errors);

// A question and an earlier one it nearly repeats.
struct NearRepeatPair
{
    const Bank *bank;
    const Question *question;
    const Bank *earlierBank;
    const Question *earlier;
    double similarity;
};
// The near-repeat pairs checkSimilar() reports: at most `most`, in the order of the later
// question and then of the earlier; `rest` gets how many more questions have a near-repeat.
QList<NearRepeatPair> findNearRepeats(const QList<Bank> &banks, const QList<Bank> &apart, int most, qsizetype *rest);

// Whether the key contains the answer that is strictly longer than all the others (length
// in characters): a candidate who always picks the longest answer scores it.
bool keyIsLongest(const Question &question);

// An exhibit rendered for the exhibit viewer.
struct Exhibit
{
    QImage image;          // on white
    QSize ownSize;         // the size the SVG asks for, or the picture's own
    double scale = 1;      // image size / own size, at most 1
    double smallestFont = 0; // the smallest font-size the SVG gives, in its own pixels; 0: none (and for a picture)
    QStringList problems;  // "svg:line: ..." for what Qt SVG would draw wrong
    QStringList changes;   // "svg:line: note: dropped ..." for what was taken out to make it safe
};

// An exhibit drawn smaller than this, or with text smaller than this after scaling, is
// hard to read; the builder refuses it.
constexpr double LeastExhibitScale = 0.85;
constexpr double LeastTextPixels = 11;

// The file name endings an exhibit may have: an SVG drawing or a PNG, JPEG or GIF picture.
bool isExhibitName(const QString &name);

// Renders the exhibit `path` at its own size, or scaled down to fit within `fit` when it
// is larger (the viewer clips what does not fit). False with `reason` when the file is
// missing or does not load as an image. An SVG is made safe first (svgsanitizer.h): it
// opens no file it names, what was dropped is listed in `changes`, and one that cannot be
// made safe is refused with the reason. For an SVG, marks as problems the features that
// Qt SVG ignores or draws wrong, which would make the image differ from what its author
// saw. A picture is read under the program's own rules for exhibits (exhibitfile.h).
bool renderExhibit(const QString &path, const QSize &fit, Exhibit *exhibit, QString *reason);

// Checks from its header only, under the program's exhibit rules (checkExhibitHeader()),
// that `reader` holds a PNG, JPEG or GIF picture that decodes within the exhibit
// allocation limit, which it sets for the reading that follows. False with `reason` ("is
// not a PNG, JPEG or GIF picture", "is too large to show (W x H pixels)").
bool checkPictureHeader(QImageReader &reader, QString *reason);

// The diagram1 value of a question with the exhibit `name`: the rendered PNG,
// relative to the folder of the database file.
QString diagramPath(const QString &name);

// "file:line: message", the form of every problem report.
QString at(const QString &path, int line, const QString &message);

} // namespace bank

} // namespace vextor
