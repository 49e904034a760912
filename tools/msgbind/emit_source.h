// Writing bound catalogues as a C++ source of byte arrays.
#pragma once

#include <string>
#include <vector>

#include "catalogue_source.h"

// The C++ source that defines bound_catalogues (platform/common/bound_catalogue.h).
std::string emit_catalogue_source(const std::vector<SourceCatalogue>& catalogues);
