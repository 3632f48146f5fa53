#pragma once
// Message boxes and file dialogs answered at once in place of the screen:
// each box is kept for the test to read what it said, each file dialog takes
// the next answer the test queued.
#include "toolkit/FileDialog.h"
#include "toolkit/Prompts.h"

#include <QString>
#include <QVector>
#include <optional>

namespace kvtest::prompts {

// On: boxes are kept and answered with OK, a question with the answers queued
// (its default one when none is); off: shown on the screen again.
void setScripted(bool on);
void queueAnswer(int answer);
const QVector<kv::ui::ShownBox>& shown();
void clearShown();

} // namespace kvtest::prompts

namespace kvtest::dialogs {

// The next file dialog answers with this name (nullopt: cancel) without
// showing anything. Scripted, a dialog without a queued answer is cancelled;
// otherwise it is shown.
void queueAnswer(std::optional<QString> fileName);
void setScripted(bool on);
int executedCount();                      // how many times a dialog was asked
const kv::ui::FileDialog* lastExecuted(); // the dialog asked last
void clearScript();                       // empties the queue and the counts, scripted off

} // namespace kvtest::dialogs
