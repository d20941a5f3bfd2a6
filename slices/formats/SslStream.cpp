/*
 * Builds each piece of SSL text completely in memory and hands it to the caller's open stream in
 * one write. The header call has to come before the layer calls, since nothing here tracks what
 * was written.
 */
#include "slices/formats/SslStream.h"

#include <string>

#include "slices/MSliceLayer.h"
#include "slices/formats/SslFormat.h"

namespace {

// Flushing at once makes an error on buffered data show up in this call's result.
bool WriteText(FILE* stream, const std::string& text) {
  return stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace

bool WriteSslHeader(FILE* stream, const char* path) {
  std::string text;
  AppendSslHeader(text, path != nullptr ? path : "", true);
  return WriteText(stream, text);
}

bool WriteSslLayer(FILE* stream, const MSliceLayer& layer, MSliceParams params) {
  SslStyle style;
  style.inchFactor = true;
  style.pointDecimals = 4;
  style.hatches = false;
  std::string text;
  AppendSslLayer(text, layer, params.layerThickness, style);
  return WriteText(stream, text);
}
