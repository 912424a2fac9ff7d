// Pictures written as PNG through the platform's own encoder (GDI+), loaded
// when first asked for.
#pragma once

#include <cstdint>
#include <string>

#include "orvane/abi.h"

// The PNG bytes of a pixel picture; false (and nothing in *png) for a nil or
// vector picture, or when the encoder cannot be had.
bool EncodePicturePng(ObjectHeader* picture, std::string* png);

extern "C" {
// Writes the picture as PNG through an output file of
// RuntimeOutputFileCreate; nonzero when every byte was written.
int32_t __cdecl RuntimePictureWritePng(ObjectHeader* picture, void* outputFile);
}
