// The simulator checks packages with the same RFC 1321 digest as the host (whose
// digest is checked against md5sum by its own tests); built into modsim from here.
#include "engine/Md5.cpp"
