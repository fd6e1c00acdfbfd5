/*
 * Copies the edition profile's exam minutes into the program state.
 */
#include "state.h"

#include "editionprofile.h"

namespace vextor {

void SetExamMinutes(ProgramState &state, const EditionProfile &profile)
{
    state.ExamMinutes = profile.examMinutes;
}

} // namespace vextor
