#pragma once
// The recording date a video container holds (phones and cameras write one
// into MP4, MOV and the others), as the media library reports it.

#include <QString>

namespace mv {

// The date text ("yyyy:mm:dd hh:nn:ss", local time) of the container's
// recording date; empty when the media library reports none or cannot open
// the file within a few seconds. Waits on a local event loop that takes no
// user input, so the import that asks cannot be re-entered.
QString VideoRecordingDate(const QString &path);

} // namespace mv
