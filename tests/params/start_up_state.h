#pragma once
// The program's state as start-up leaves it with no files of its own: the default tables, and a
// main record holding the defaults of the default radio. Time and boxes are the test's.
#include <string>

#include "model/app_state.h"
#include "params/modem_defaults.h"
#include "params/startup_defaults.h"

namespace k45::test {

inline void SetUpStartUpState(AppState& st, Scheduler& sched, Dialogs& dialogs, const std::string& folder) {
    st.scheduler = &sched;
    st.dialogs = &dialogs;
    st.places.programFolder = folder;
    InitDefaultTables(st);
    st.mainParameters.radioType = st.testDefaults.radioType;
    st.mainParameters.radioRange = st.testDefaults.radioRange;
    SetDefaultModemParameters(st, st, st.mainParameters);
}

}  // namespace k45::test
