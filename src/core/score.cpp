/*
 * Turns a question count and a number of wrong answers into a score out of 1000, tests it against
 * the pass mark and chooses the score sheet's message.
 */
#include "score.h"

#include <cmath>

namespace vextor {

int ComputeScore(int examLength, int wrong)
{
    if (examLength <= 0)
        return 0;
    const double share = double(examLength - wrong) / double(examLength);
    // 65 questions with 10 wrong give 55/65 × 1000 = 846.15…, floored to 846.
    return int(std::floor(1000.0 * share));
}

bool Passes(int score, int passScore)
{
    return score >= passScore;
}

QString ScoreMessage(int score, int passScore, int exam)
{
    if (Passes(score, passScore))
        return QStringLiteral("Congratulations!");
    return exam == 3 ? QStringLiteral("Sorry, Please try again!") : QStringLiteral("Please try again!");
}

} // namespace vextor
