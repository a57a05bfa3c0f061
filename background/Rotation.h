// A new logon picture at each sign-in: the pictures of a folder in turn, by name or shuffled, installed
// one a run by a scheduled task (`Brisvane.com /next` as SYSTEM). The folder, the order and the record
// of what was shown are the machine's, under HKEY_LOCAL_MACHINE, where that task reads them too.
#pragma once

#include "background/InstallSteps.h"
#include "background/RotationTask.h"
#include "common/UserMessage.h"

#include <windows.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Where the rotation's folder, order and record are kept, under HKEY_LOCAL_MACHINE.
extern const wchar_t RotationKey[];

enum class RotationOrder { ByName, Shuffled };

// The folder and order chosen, and what the runs have done: the picture shown last, the ones shown in
// this round of a shuffle, the one that comes next, and the last run's outcome and line.
struct RotationRecord {
    std::wstring folder; // empty: no rotation
    RotationOrder order = RotationOrder::ByName;
    std::wstring last, next;
    std::vector<std::wstring> shown;
    bool ran = false;
    Outcome lastOutcome = Outcome::Done;
    std::wstring lastLine;
    uint64_t lastRun = 0; // FILETIME, UTC
    std::wstring program; // what the task was made to run
    std::wstring key = RotationKey; // where it is kept: the user's rotation's, or the Group Policy's
};
RotationRecord ReadRotation(const std::wstring& key = RotationKey);
// Every value of the record, under its key; the status of the first that could not be written.
LSTATUS WriteRotation(const RotationRecord& record);

// The files of a folder as the rotation takes them: plain files (not hidden or system ones such as
// Thumbs.db), in the order of their names as Explorer sorts them (numbers by their value, letter case
// aside). False when the folder cannot be read.
bool RotationFolderFiles(const std::wstring& folder, std::vector<std::wstring>& names);

// The names to try, in turn, for the picture after `record.last`: by name, those after it and then the
// rest from the start; shuffled, those not yet shown in this round in a random order, then a new round
// that does not begin with the one just shown.
std::vector<std::wstring> RotationCandidates(const std::vector<std::wstring>& names, const RotationRecord& record,
                                             std::mt19937& random);

// What a run says: one line of text, and how it went (the command line's exit code).
struct RotationRun {
    UserMessage message;
    bool skipped = false; // files that are no pictures were passed over
};

// Installs the next picture of the folder as Apply would, with the choice given, records it and picks
// the one after. An empty, missing or unreachable folder keeps the current picture.
// The record is kept under recordKey.
RotationRun ShowNextPicture(const PictureChoice& choice, const std::wstring& programFolder, const InstallWatch& watch,
                            const std::wstring& recordKey = RotationKey);

// The folder a box or an argument names, as the rotation keeps it: a full path without quotes or a
// closing backslash; empty for none.
std::wstring RotationFolderFromText(const std::wstring& text);
// Starts changing the picture at each sign-in from the folder, in that order: the folder is checked,
// the choice and a fresh record stored, the task registered for the program (Brisvane.com).
UserMessage StartRotation(const std::wstring& folder, RotationOrder order, const std::wstring& program);
// Makes the task again for the program, as it is: Done with an empty text.
UserMessage RenewRotationTask(const std::wstring& program);
// Removes the task and forgets the folder; Done with an empty text when there was no rotation.
UserMessage StopRotation();
// Restore Original Image: the stock picture back, and no rotation to replace it at the next sign-in.
UserMessage RestoreAndStopRotation(const InstallWatch& watch);
// What the state band and /status say of the rotation: a line for the status (empty when there is
// none), and notes: the last change, and what keeps the task from running.
std::wstring RotationStatusLine(const RotationRecord& record);
std::vector<std::wstring> RotationNotes(const RotationRecord& record, const RotationTaskState& task);
