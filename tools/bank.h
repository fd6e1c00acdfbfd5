#pragma once

// A question bank: one exam's questions as an exam maker writes them, in a YAML source
// file (the format is described in data/README.md). load() reads and checks one file;
// checkDistinct() the questions of all files that go into one database; renderExhibit()
// turns an exhibit (SVG, PNG, JPEG or GIF) into the image the program shows.
//
// Every problem is reported as "file:line: what is wrong", the line being that of the
// offending entry, so an editor can jump to it. Nothing here writes files.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

class QImageReader;

namespace bank {

struct Question
{
    qint64 id = 0;
    QString question;
    QStringList answers;           // always four once loaded
    std::array<int, 4> key{};      // 1 where the answer is correct, else 0
    QString explanation;
    QString exhibit;               // file name in the exhibits folder (.svg, .png, .jpg, .jpeg, .gif); empty: none
    int line = 0;                  // where the entry starts
    int exhibitLine = 0;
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

// Checks that no question text comes twice among `banks` (within one file or across
// files; blanks and letter case do not count). Appends a message per repeat.
bool checkDistinct(const QList<Bank> &banks, QStringList *errors);

// An exhibit rendered for the exhibit viewer.
struct Exhibit
{
    QImage image;          // on white
    QSize ownSize;         // the size the SVG asks for, or the picture's own
    QStringList problems;  // "svg:line: ..." for what Qt SVG would draw wrong
};

// The file name endings an exhibit may have: an SVG drawing or a PNG, JPEG or GIF picture.
bool isExhibitName(const QString &name);

// Renders the exhibit `path` at its own size, or scaled down to fit within `fit` when it
// is larger (the viewer clips what does not fit). False with `reason` when the file is
// missing or does not load as an image. For an SVG, marks as problems the features that
// Qt SVG ignores or draws wrong, which would make the image differ from what its author
// saw. A picture is read under the program's own limits for exhibits: its header must be
// an image's and it must decode within 128 MB.
bool renderExhibit(const QString &path, const QSize &fit, Exhibit *exhibit, QString *reason);

// Checks from its header only, as the program's exhibit reader does, that `reader` holds
// a PNG, JPEG or GIF picture that decodes within PictureAllocationLimitMb, and sets that
// limit for the reading that follows. False with `reason` ("is not a PNG, JPEG or GIF
// picture", "is too large to show (W x H pixels)").
constexpr int PictureAllocationLimitMb = 128;
bool checkPictureHeader(QImageReader &reader, QString *reason);

// The diagram1 value of a question with the exhibit `name`: the rendered PNG,
// relative to the folder the program runs in.
QString diagramPath(const QString &name);

// "file:line: message", the form of every problem report.
QString at(const QString &path, int line, const QString &message);

} // namespace bank
