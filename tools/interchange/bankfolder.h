#pragma once

// The questions read from other formats as Vextor banks: numbered, with exhibit files
// named safely, written as a bank file (data/README.md) of the four-answer questions, a
// practice pool file of the others, and an exhibits folder.

#include "interchange.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMap>

#include <memory>

namespace vextor {

namespace interchange {

// The difficulty an imported pool question gets: no format says how hard a question is,
// and the pool needs one (the exam maker sets the right one before building).
inline const QString ImportedDifficulty = QStringLiteral("medium");

// Numbers questions as they come: four-answer ones into the bank, the others (two, three,
// five or six answers) into the practice pool, each from 1. A question whose text repeats
// an earlier one's in either (blanks and letter case aside) is refused, as the builder
// would. A question's explanation is its general feedback with each answer's own feedback
// after it ("Answer 2: ..."); with neither, the correct answers. Exhibits get the file name
// their source gave them, reduced to letters, digits, "-", "_" and "." with the ending of
// their type, and a suffix ("-2") where another picture, or one already in
// `exhibitsFolder` (may not exist), has that name. Holds a few bytes per question, not
// the questions.
class Assembler
{
public:
    struct Entry
    {
        bool pool = false;        // a practice pool question
        bank::Question question;  // numbered; in the pool with ImportedDifficulty
        QByteArray exhibitData;   // the exhibit's bytes, where it has one
        bool writeExhibit = false;  // the first entry with the exhibit, which is not in the folder yet
    };

    explicit Assembler(const QString &exhibitsFolder);
    ~Assembler();

    // The entry `question` makes; false with `problem` when it repeats an earlier one.
    bool add(const Question &question, Entry *entry, Problem *problem);

    int bankCount() const { return m_bankCount; }
    int poolCount() const { return m_poolCount; }
    int exhibitCount() const;

private:
    struct Where
    {
        int file;
        int line;
    };

    class ExhibitNames;
    std::unique_ptr<ExhibitNames> m_names;
    QHash<QByteArray, Where> m_seen;  // digest of a question text -> where first
    QStringList m_files;              // the files of m_seen
    int m_bankCount = 0;
    int m_poolCount = 0;
};

struct Assembly
{
    bank::Bank bank;                     // the questions of four answers
    bank::Bank pool;                     // the others; pool is set
    QMap<QString, QByteArray> exhibits;  // file name in the exhibits folder -> bytes
    QList<Problem> problems;             // questions left out: repeats of one before
};

// The bank and pool of the questions of `sources`, in order (see Assembler).
Assembly assemble(const QList<Source> &sources, const bank::TestInformation &information,
                  const QString &exhibitsFolder);

// The text of a bank file holding `bank` (a pool file where bank.pool is set);
// bank::loadText() (bank::loadPoolText()) reads back the same.
QByteArray bankYaml(const bank::Bank &bank);
// The parts of it: the test information (none in a pool), and one question's entry.
QByteArray informationYaml(const bank::TestInformation &information);
QByteArray questionYaml(const bank::Question &question, bool pool);

// Checks that `yaml` reads back as `bank`: ids, texts, difficulty and exhibit names.
// False with the first difference.
bool checkBankYaml(const QByteArray &yaml, const bank::Bank &bank, QString *difference);

// True when `b` holds the questions of `a` in the same order: texts (as tidyText() keeps
// them), answers, key, explanation, and the same exhibit bytes (from `aExhibits` and
// `bExhibits`, by file name) where `a` has one; ids and file names do not count. False
// with the first difference.
bool sameQuestions(const bank::Bank &a, const QMap<QString, QByteArray> &aExhibits, const bank::Bank &b,
                   const QMap<QString, QByteArray> &bExhibits, QString *difference);

// `name` as a file name of letters, digits, blanks, "-", "_" and "."; `otherwise` when
// nothing is left.
QString safeFileName(const QString &name, const QString &otherwise);

// Writes an imported bank into a folder as its entries come: `bankName` for the questions
// of four answers and `poolName` for the practice pool, each only when it has a question,
// and the new exhibits under exhibits/. Every file goes under a temporary name first, each
// entry's text is read back before it counts, and commit() puts the files in place:
// exhibits first, then the pool, the bank file last. Until then, when discarded, and when
// putting an exhibit or the bank in place fails, nothing new is left in the folder (not
// even the folders it made).
//
// A bank or pool file of the same name is replaced only while it is as an import wrote
// it: each file starts with a checksum of the rest, and one that no longer matches (or has
// none) was edited since, so it is kept under a dated name ("name.edited-2026-12-13-101502.yaml",
// after its time of change) and commit() says so.
class BankFolderWriter
{
public:
    BankFolderWriter(const QString &folder, const QString &bankName, const QString &poolName);
    ~BankFolderWriter();  // discards what was not committed

    // Writes `entry`. False with `error` when it cannot, or reads back otherwise.
    bool add(const Assembler::Entry &entry, QString *error);
    // Writes the headers and puts every file in place. `notes` gets a line for each edited
    // file kept. False with `error`; what was not yet in place is then discarded.
    bool commit(const bank::TestInformation &information, QStringList *notes, QString *error);
    void discard();

    QString bankPath() const;
    QString poolPath() const;

private:
    struct Part;
    bool openFolder(const QString &path, QString *error);
    bool checkChunk(Part &part, QString *error);
    bool finish(Part &part, const QByteArray &header, QString *error);
    // Moves the file at `path` to a dated name (`kept`) when it was edited since it was
    // imported; leaves `kept` empty when there is nothing to keep.
    bool keepEdited(const QString &path, QString *kept, QString *error);

    QString m_folder;
    QStringList m_madeFolders;  // made here, removed on discard when empty
    bool m_folderReady = false;
    bool m_exhibitsReady = false;
    std::unique_ptr<Part> m_bank;
    std::unique_ptr<Part> m_pool;
    QStringList m_exhibitParts;  // written, not yet in place
};

} // namespace interchange

} // namespace vextor
