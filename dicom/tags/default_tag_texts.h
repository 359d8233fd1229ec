#pragma once

// The built-in English texts of the tag dictionary's keys (tag_dictionary.h):
// 42 group titles (28 of them empty) and 1,585 element names.  They belong to
// no localisation table of the application: each tag window fills a map of
// its own and makes its table from it.

#include "core/text/localisation_table.h"

namespace vemi {

// Writes the 1,627 built-in (key, text) pairs into `texts`, the 42 titles
// first: a key already there gets the built-in text, every other key keeps
// its text.  Running it twice changes nothing the second time.  An
// allocation failure propagates; the pairs written before it stay.
void fill_default_tag_texts(localisation_table::map_type& texts);

} // namespace vemi
