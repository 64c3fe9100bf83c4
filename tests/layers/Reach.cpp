// Compiled against one library's include roots with REACH set to a header
// of a layer that library may not use: the include must not be found.
#include REACH
