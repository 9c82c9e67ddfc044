#pragma once
// Inside the runtime: the program's embedded picture files decoded ahead, on a thread of their
// own, while the program starts. Decoded one after the other when their form was created, they
// took a fifth of the saver's start-up; now the form's thread decodes only those it asks for
// before the other thread has come to them.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

// Starts decoding every picture file embedded under ":/". Call it once, from the main thread,
// while the application object exists and will outlive the decoding: some decoders paint, and
// painting needs it.
void StartDecodingAhead();

// The images of `path` (every image of an icon file, else one), in the file's own format;
// empty when decoding failed. Nothing when `path` is not among those decoded ahead: then the
// caller decodes it itself. Each file is handed out once.
std::optional<std::vector<QImage>> TakeDecodedAhead(const QString& path);

// Decodes every image of the picture file at `path`; empty when it cannot.
std::vector<QImage> DecodeImages(const QString& path);
