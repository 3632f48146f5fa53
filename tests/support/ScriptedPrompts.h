#pragma once
// Message boxes answered at once in place of the screen, each kept for the
// test to read what it said.
#include "toolkit/Prompts.h"

#include <QVector>

namespace kvtest::prompts {

// On: boxes are kept and answered with OK; off: shown on the screen again.
void setScripted(bool on);
const QVector<kv::ui::ShownBox>& shown();
void clearShown();

} // namespace kvtest::prompts
