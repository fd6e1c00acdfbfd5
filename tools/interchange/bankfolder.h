#pragma once

// The questions read from other formats as a Vextor bank: numbered, with exhibit files
// named safely, written as a bank file (data/README.md) and an exhibits folder.

#include "interchange.h"

#include <QMap>

namespace vextor {

namespace interchange {

struct Assembly
{
    bank::Bank bank;
    QMap<QString, QByteArray> exhibits;  // file name in the exhibits folder -> bytes
    QList<Problem> problems;             // questions left out: repeats of one before
};

// One bank of the questions of `sources`, in order, numbered from 1. A question whose
// text repeats an earlier one's (blanks and letter case aside) is refused, as the builder
// would. Its explanation is the general feedback with each answer's own feedback after
// it ("Answer 2: ..."); with neither, the correct answers. Exhibits get the file name
// their source gave them, reduced to letters, digits, "-", "_" and "." with the ending
// of their type, and a suffix ("-2") where another picture, or one already in
// `exhibitsFolder` (may not exist), has that name.
Assembly assemble(const QList<Source> &sources, const bank::TestInformation &information,
                  const QString &exhibitsFolder);

// The text of a bank file holding `bank`; bank::loadText() reads back the same.
QByteArray bankYaml(const bank::Bank &bank);

// Checks that `yaml` reads back as `bank`: ids, texts and exhibit names. False with the
// first difference.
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

// Writes `folder/bankName` and, under `folder/exhibits`, every exhibit that is not there
// with the same bytes already. Each file is written under a temporary name first and
// renamed when all are written, so a failure leaves nothing new. False with `error`.
bool writeBankFolder(const QString &folder, const QString &bankName, const QByteArray &yaml,
                     const QMap<QString, QByteArray> &exhibits, QString *error);

} // namespace interchange

} // namespace vextor
