// The names of the catalogues' messages as one header of constants, so that
// the program says MSG_NOT_FOUND where the catalogue has message 18.
#pragma once

#include <string>
#include <vector>

#include "catalogue_source.h"

// The header: a constant MSG_NAME for each named message. Every catalogue
// that names a message must give it the same name, and no name may stand for
// two numbers; on a fault returns false with the reason in *error.
bool emit_message_names(const std::vector<SourceCatalogue>& catalogues, std::string* header,
                        std::string* error);
