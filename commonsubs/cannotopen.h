// Shared by the library's file readers and writers; programs never call it.
#pragma once

#include <string_view>

#include "records.h"

// The line for a file that cannot be opened: the name as passed, cut or padded
// with blanks to 25 columns, directly followed by "cannot be opened".
inline void cannotopen(std::string_view name) {
  const Text<25> shown(name);
  putrec(kStdout, "2A", shown, "cannot be opened");
}
