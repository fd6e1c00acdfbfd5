#pragma once

// Question banks from and to the formats of learning platforms and plain-text tools.
//
// How the parts fit: a reader (GIFT, Aiken, Moodle XML, QTI 2.1) turns the bytes of one
// input into questions that fit a Vextor question (two to six answers, at least one
// correct; one or two unless there are four) and a Problem for everything else, handing
// each to a Sink as it finds it, or collecting them in a Source. An Assembler
// (bankfolder.h) numbers the questions of all inputs into the bank of four-answer questions
// or the practice pool and names their exhibits; a BankFolderWriter writes both as YAML
// with the exhibit files, question by question, and puts them in place all or nothing.
// The way out: a writer (GIFT, Moodle XML) turns a bank::Bank and its exhibit files into
// the bytes of one file.
//
// Readers never touch the disk: a file an input refers to (a picture beside a GIFT file,
// an entry of a QTI package) comes through the FileLookup they are given. Every size they
// hold is bounded by the limits below. Nothing here throws or shows anything; failures are
// Problems or a false return with a reason.

#include "bank.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vextor {

namespace interchange {

constexpr qint64 MaxInputBytes = 32 * 1024 * 1024;     // one input file, or one file it refers to
constexpr qint64 MaxUnpackedBytes = 64 * 1024 * 1024;  // all entries of a package together
constexpr int MaxArchiveEntries = 4096;

enum class Format { Gift, Aiken, MoodleXml, Qti };

// "gift", "aiken", "moodle-xml", "qti".
std::optional<Format> formatNamed(const QString &name);

// Something in an input that does not become a question.
struct Problem
{
    enum Kind {
        Refused,  // a question that does not fit a Vextor bank; --skip-unsupported leaves it out
        Error,    // input that is broken or refused as unsafe; never written
        Note,     // something changed on the way in (an SVG made safe); the question is kept
    };
    Kind kind = Error;
    QString file;
    int line = 0;  // 0: the file as a whole
    QString message;
    int column = 0;  // 0: the line as a whole

    // "file:line: message" ("file: message" for the file as a whole, "file:line:column:
    // message" where the column is known).
    QString text() const;
};

// A picture a question shows, as the input holds it.
struct Picture
{
    QByteArray data;
    QString name;  // the file name the input gives it; may be empty
    QString type;  // "png", "jpg", "gif" or "svg"
    bool isNull() const { return data.isEmpty(); }
};

// A question as read, before it is numbered into a bank.
struct Question
{
    QString text;
    QStringList answers;
    QList<bool> correct;          // one per answer
    QString generalFeedback;
    QStringList answerFeedback;   // one per answer; empty texts where there is none
    Picture exhibit;
    QString file;
    int line = 0;
};

struct Source
{
    QString title;  // the name the input gives its questions (category, test title); may be empty
    QList<Question> questions;  // empty when the reader had a Sink for them
    QList<Problem> problems;    // empty when the reader had a Sink for them
};

// Where a reader hands each question and problem as it finds them, in input order, so that
// the questions of a large input need not all be held at once. Where a function is empty,
// the reader collects into its Source instead.
struct Sink
{
    std::function<void(Question &&)> question;
    std::function<void(const Problem &)> problem;
};

// Reads a file that an input refers to by a relative path (already percent-decoded), from
// the input's own folder or package. False with `reason` when there is none or it is refused.
using FileLookup = std::function<bool(const QString &path, QByteArray *data, QString *reason)>;

Source readGift(const QByteArray &data, const QString &path, const FileLookup &files, const Sink &sink = {});
Source readAiken(const QByteArray &data, const QString &path, const Sink &sink = {});
Source readMoodleXml(const QByteArray &data, const QString &path, const Sink &sink = {});
// A single assessment item, or a content package (a zip with imsmanifest.xml).
Source readQti(const QByteArray &data, const QString &path, const FileLookup &files, const Sink &sink = {});
Source read(Format format, const QByteArray &data, const QString &path, const FileLookup &files,
            const Sink &sink = {});

// Writers: the bank's questions in the format, each exhibit embedded from `exhibits`
// (file name -> bytes). Every text comes back the same through the format's reader.
QByteArray writeGift(const bank::Bank &bank, const QMap<QString, QByteArray> &exhibits);
QByteArray writeMoodleXml(const bank::Bank &bank, const QMap<QString, QByteArray> &exhibits);

// A picture as a bank may hold it. An SVG is made safe on the way (vextor::sanitizeSvg():
// no external reference, script or entity), and `data` is then what is left of it.
struct CheckedPicture
{
    QString type;        // "png", "jpg", "gif" or "svg"; empty when it cannot be taken
    QByteArray data;     // the bytes to keep
    QStringList changes; // for an SVG: what was taken out, "its line 4: dropped <image> ..."
    bool unsafe = false; // not taken: an SVG refused as unsafe (entities, CSS escapes, too large)
    QString reason;      // why it cannot be taken ("is not a PNG, JPEG, GIF or SVG picture")
};
CheckedPicture checkPicture(const QByteArray &data);

// What the bytes of a picture are: "png", "jpg", "gif" or "svg"; empty with `reason` when
// they are none of these, an SVG refused as unsafe, or a picture too large to decode
// within the exhibit limit.
QString pictureType(const QByteArray &data, QString *reason);

// A path inside a package or folder, relative and without "." or ".." steps; empty when
// `path` is absolute, leaves its root, or holds a backslash or a control character.
QString confinedPath(const QString &path);

// A FileLookup for an input file on disk: paths inside the input's folder only (also after
// following links), regular files up to MaxInputBytes.
FileLookup folderLookup(const QString &folder);

// Reads an input file of up to MaxInputBytes. False with `reason` otherwise.
bool readInputFile(const QString &path, QByteArray *data, QString *reason);

} // namespace interchange

} // namespace vextor
