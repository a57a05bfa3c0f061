// Taking back everything Brisvane wrote on the machine, before its files go: what an uninstall runs, and
// what a portable copy's user runs before deleting its folder.
#pragma once

#include "background/InstallSteps.h"
#include "common/UserMessage.h"

// Restores the stock picture and stops the rotation as Restore does, then removes the rotation's task,
// the event log source, the copy in Program Files the rotation made (unless this program runs from there,
// where an installer put it), Brisvane's folder in ProgramData and its registry key (and the maker's
// where nothing else is left in them). The user's own pictures and folders stay. Where the restore could
// not be done, the records and the folder that hold what to put back stay for the next try. Says what
// it removed; Done, or the outcome of what could not be undone.
UserMessage Uninstall(const InstallWatch& watch = {});
