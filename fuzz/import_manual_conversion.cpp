// The manual conversion of raw files as the dialog runs it: a template file's values taken into
// the form, checked against the raw file, and, when accepted, the preview's image 0 read and
// pictured and a conversion reader filled. The input is a 16-bit little-endian length, that many
// bytes of template file, then the raw file. Accepted values must describe bytes the file holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "import/ConversionPreview.h"
#include "import/MRawReaders.h"
#include "import/MScsiDevice.h"
#include "import/MTemplateSettings.h"
#include "import/ManualConversionForm.h"

namespace {

std::string Input(const std::string& settings, const std::string& raw) {
  std::string input;
  input += char(settings.size() & 0xFF);
  input += char(settings.size() >> 8);
  return input + settings + raw;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  // Two 64 x 32 images behind a 32-byte header, 8 bytes between them.
  std::string raw(32 + 2 * 64 * 32 * 2 + 8, '\0');
  for (size_t i = 32; i < raw.size(); ++i) raw[i] = char(i * 7);
  const std::string layout =
      "[Settings]\nCompression=2\nHeaderSize=32\nInterHeaderSize=8\nImageWidth=64\n"
      "ImageHeight=32\nNumImages=2\n";
  seeds.Add("two-images", Input(layout + "PixelType=US\nSwapType=7\n", raw));
  seeds.Add("float-short", Input(layout + "PixelType=F\nSwapType=0\nScaleValue=0.25\n", raw));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 20) return 0;
  const size_t length = size_t(data[0]) | size_t(data[1]) << 8;
  if (length > size - 2) return 0;
  vx::fuzz::InputFile settingsFile(data + 2, length, ".tpl");
  vx::fuzz::InputFile rawFile(data + 2 + length, size - 2 - length, ".raw");
  if (!settingsFile.IsReady() || !rawFile.IsReady()) return 0;
  MReaderTemplate description;
  description.ReadSettings(settingsFile.Path().c_str());
  ManualConversionForm form("/nonexistent-program-directory");
  form.SetFromTemplate(description);
  form.Start(rawFile.Path().c_str(), false);
  if (!form.Validate(nullptr)) return 0;
  MReaderTemplate accepted;
  form.GetToTemplate(accepted);
  const uint64_t imageBytes = uint64_t(ManualConversionForm::BytesPerPixel(form.pixelTypeIndex)) *
                              uint32_t(accepted.imageWidth) * uint32_t(accepted.imageHeight);
  const uint64_t required =
      (imageBytes + uint32_t(accepted.interHeaderSize)) * uint32_t(accepted.numImages) +
      uint32_t(accepted.headerSize) - uint32_t(accepted.interHeaderSize);
  if (!accepted.Validate() || imageBytes > MScsiDevice::kMaxFileBytes ||
      required > size - 2 - length)
    std::abort();
  ConversionPreview preview;
  if (preview.Load(accepted, rawFile.Path().c_str())) {
    const MDibImage& picture = preview.GetPicture();
    if (picture.GetHeight() != uint32_t(accepted.imageHeight)) std::abort();
    volatile uint32_t sum = 0;
    for (uint32_t y = 0; y < picture.GetHeight(); ++y)
      for (int32_t x = 0; x < accepted.imageWidth; ++x)
        sum = sum + *const_cast<MDibImage&>(picture).GetPixelAddress(uint32_t(x), y);
  }
  MReaderMultiImage reader;
  uint16_t compression = 0;
  if (!form.FillMultiImageReader(reader, compression, rawFile.Path().c_str(), nullptr) ||
      compression > 2)
    std::abort();
  return 0;
}
