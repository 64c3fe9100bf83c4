#pragma once
// The update package's path: the program's own file, or the "/ROM:" value,
// used unchanged when it holds a colon and otherwise taken relative to the
// program's folder.
#include "text/String.h"

String ChoosePackagePath(const String& programPath, bool romGiven, const String& romValue);
