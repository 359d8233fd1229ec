#pragma once

// What a DICOM print server answers, read without trusting it.  Internal to
// the print layer (and its fuzz target).

#include <string>
#include <vector>

class DcmDataset;

namespace vemi {

// The image box instance UIDs of a film box answer's Referenced Image Box
// Sequence, in box order: at most `boxes` (the film's layout asks no more),
// the sequence walked once; "" for an item that names none.  Empty without
// an answer or a sequence.
std::vector<std::string> image_box_uids(DcmDataset* answer, int boxes);

} // namespace vemi
