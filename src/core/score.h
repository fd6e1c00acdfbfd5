#pragma once

#include <QString>

// The score sheet's arithmetic, without a window.

namespace vextor {

// The greatest whole number not above 1000 × ((examLength − wrong) / examLength), the
// division done first in double precision. More wrong answers than questions give a
// negative score; an examLength of 0 or less gives 0.
int ComputeScore(int examLength, int wrong);

// A score equal to the pass mark passes.
bool Passes(int score, int passScore);

// "Congratulations!" on a pass; otherwise "Please try again!", or "Sorry, Please try
// again!" after exam 3.
QString ScoreMessage(int score, int passScore, int exam);

} // namespace vextor
