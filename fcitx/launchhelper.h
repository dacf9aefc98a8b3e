// Starting the companion programs that ship beside the engine.
#ifndef MIRVEK_FCITX_LAUNCHHELPER_H
#define MIRVEK_FCITX_LAUNCHHELPER_H

#include <string>

namespace mirvek {

// Starts `program` from the companion program directory in a session of its
// own, with `argument` as its only argument when not null, and returns at
// once. Nothing is reported: a missing program just does not run.
void launchHelper(const std::string &program, const char *argument);

// Whether `program` is installed in the companion program directory.
bool helperInstalled(const std::string &program);

} // namespace mirvek

#endif
