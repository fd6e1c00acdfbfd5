#include "state.h"

#include "editionprofile.h"

void SetExamMinutes(ProgramState &state, const EditionProfile &profile)
{
    state.ExamMinutes = profile.examMinutes;
}
