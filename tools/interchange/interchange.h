#pragma once

// Question banks from and to the formats of learning platforms and plain-text tools.
//
// How the parts fit: a reader (GIFT, Aiken, Moodle XML, QTI 2.1) turns the bytes of one
// input into a Source: the questions that fit a Vextor question (four answers, at least
// one correct) and a Problem for everything else. assemble() (bankfolder.h) numbers the
// questions of all inputs, names their exhibits and makes one bank::Bank; writeBankFolder()
// writes it as YAML with its exhibit files, all or nothing. The way out: a writer (GIFT,
// Moodle XML) turns a bank::Bank and its exhibit files into the bytes of one file.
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
    };
    Kind kind = Error;
    QString file;
    int line = 0;  // 0: the file as a whole
    QString message;

    // "file:line: message" ("file: message" for the file as a whole).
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
    QList<Question> questions;
    QList<Problem> problems;
};

// Reads a file that an input refers to by a relative path (already percent-decoded), from
// the input's own folder or package. False with `reason` when there is none or it is refused.
using FileLookup = std::function<bool(const QString &path, QByteArray *data, QString *reason)>;

Source readGift(const QByteArray &data, const QString &path, const FileLookup &files);
Source readAiken(const QByteArray &data, const QString &path);
Source readMoodleXml(const QByteArray &data, const QString &path);
// A single assessment item, or a content package (a zip with imsmanifest.xml).
Source readQti(const QByteArray &data, const QString &path, const FileLookup &files);
Source read(Format format, const QByteArray &data, const QString &path, const FileLookup &files);

// Writers: the bank's questions in the format, each exhibit embedded from `exhibits`
// (file name -> bytes). Every text comes back the same through the format's reader.
QByteArray writeGift(const bank::Bank &bank, const QMap<QString, QByteArray> &exhibits);
QByteArray writeMoodleXml(const bank::Bank &bank, const QMap<QString, QByteArray> &exhibits);

// What the bytes of a picture are: "png", "jpg", "gif" or "svg"; empty with `reason` when
// they are none of these, or a picture too large to decode within the exhibit limit.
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
