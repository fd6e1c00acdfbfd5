#pragma once

// Question bank sources for measuring the bank builder (vextor-mkdb), in its YAML format:
//
// - distinct: N questions of pseudo-words drawn with a word frequency like that of real
//   text (a few words common, most rare), so that no two are near-repeats and the build
//   succeeds, as a large real bank would;
// - templated: N questions from one template with different numbers, the shape of a bank
//   a generator wrote, where nearly every pair is a near-repeat and the build is refused.
//
// Both are the same for the same N and seed.

#include <QByteArray>

namespace vextor {

QByteArray distinctBank(int questions, quint32 seed = 1);
QByteArray templatedBank(int questions);

} // namespace vextor
