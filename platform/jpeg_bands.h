#pragma once
// Decoding a large photo on several cores. A JPEG file whose entropy-coded
// data is cut into restart intervals (many cameras write them) can be entered
// at any restart marker: the DC predictions and the bit reader start afresh
// there. Where a marker begins a row of MCUs, the rows below it form a picture
// of their own, and libjpeg decodes such bands side by side. Each band also
// decodes one MCU row beyond each of its cut edges, so the upsampling of the
// chroma sees the same neighbours as in one whole decode; the result is the
// same picture as jpeg::decode() gives, byte for byte.
//
// A file without such markers is parted instead: every core reads the file
// from its start, but above its own part it only reads the entropy-coded data
// (under half the work of decoding it) and decodes just its own rows, in the
// sampling layouts where libjpeg-turbo's skipping leaves the rows below
// exactly as a whole decode does.

#include "platform/bitmap.h"

#include <QByteArray>
#include <vector>

namespace mv::jpeg {

// Where the file can be cut: a single baseline or extended sequential scan
// with all components interleaved, a restart interval, the restart markers
// all present and in sequence, and at least `bands` rows of MCUs that begin
// at a marker. Offsets are into the file's bytes.
struct BandPlan {
    int width = 0, height = 0;
    int mcuRows = 0, mcuHeight = 0, mcusPerRow = 0, restartInterval = 0;
    int sofHeightOffset = 0;          // the two bytes of the frame height
    int headerEnd = 0;                // first byte of entropy-coded data
    std::vector<int> intervalStart;   // first byte of each interval's data
    std::vector<int> markerAt;        // offset of the RSTn before interval j (j >= 1)
    int eoi = 0;                      // offset of the EOI marker
};
// False when the file cannot be cut (then decode it whole).
bool planBands(const QByteArray &bytes, BandPlan &plan);

// Decodes on up to `threads` cores (0: as many as the machine has). Falls
// back to one whole decode, with its result and errors, wherever a file can
// be neither cut nor parted or a band fails; `bands` receives how many bands
// or parts were decoded (1 for a whole decode).
Bitmap decodeInBands(const QByteArray &bytes, int threads = 0, int *bands = nullptr);

} // namespace mv::jpeg
