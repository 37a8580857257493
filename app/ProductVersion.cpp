/*
 * Returns the QM_PRODUCT_VERSION text the build defines; without that define the build stops.
 */
#include "app/ProductVersion.h"

#ifndef QM_PRODUCT_VERSION
#error "the build defines QM_PRODUCT_VERSION"
#endif

namespace qm {
std::string ProductVersion() { return QM_PRODUCT_VERSION; }
}  // namespace qm
