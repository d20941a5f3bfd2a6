#pragma once
// MLyrMeshJob: the conversion job that turns 3DD volumes into triangle surfaces (STL, or VRML
// made from the STL), one per input; job kinds 6 and 7 both make it, the record's outputType
// chooses the format.
//
// Job file block, after the job record (MBatchJob.h): the mesh conversion record
// (MLyrMeshConvParams).
#include <cstdint>
#include <string>
#include <vector>

#include "rapid/MBatchJob.h"
#include "rapid/MLyrConvParams.h"

class MLyrMeshJob final : public MBatchJob {
 public:
  MLyrMeshJob() = default;

  // Per input: the surface of inputs[i] between the slices nearest to firstPosition and
  // lastPosition written to outputs[i] with the extension ".stl" (BuildSurface), and for
  // outputType 1 that STL read back and written as VRML 2 to the same name with ".wrl"
  // through a replacing file (the STL stays). Values the record cannot be built with (an XY or
  // Z resolution that is not positive, a volume without pixel size or slices) fail that input.
  // An input that fails is reported and the next one follows; a VRML file that cannot be made
  // stops the run. → true when every input was converted.
  bool Run() override;
  // Each STL file, and for outputType 1 the VRML file beside it.
  std::vector<std::string> OutputFiles() const override;

  // Calculates the closed triangle surface of the 3DD distance volume `params.inputFile` and
  // writes it as a binary STL file to `params.surfaceFile`.
  //
  // Read from the record: zBase (z of the lower cap, units, only with autoTrans), tilt (1/10000
  // degree), xyStep (pixels per cell side, 1 .. 255), zSkip (slices left out between the two
  // slices of a pair), firstSliceIndex and lastSliceIndex (limited to the slices that hold
  // data), reduce and reductionTolerance (units; the surface is reduced only when reduce is
  // set and the tolerance is not 0), reductionAngle (1/10000 degree),
  // reductionIterations.
  //
  // The slices are walked from first to last; the surface between each pair (marching cells,
  // SurfaceBetweenSlices) is streamed into the STL, and the solid is closed by a cap at each
  // end. Without autoTrans a point keeps its slice's z in mm and the caps lie flat in the
  // planes of the first and the last slice; with autoTrans the lower cap lies at zBase, the
  // first slice 2 mm above it (below it when the slices run downward), the others at their
  // distance from the first, and the upper cap 2 mm beyond the last. A volume that is not
  // right-handed is mirrored in y (and its triangles turned outward again).
  //
  // With reduction the triangles go to an intermediate file of a unique name in the output's
  // directory; whenever it holds the chunk limit of bufferMB (SurfaceReductionLimits) it is
  // reduced with half the iterations and appended to the output; the rest is reduced at the
  // end (with all iterations when no chunk was reduced before), and an output built in chunks
  // is reduced once more as a whole ("Final Reduction") when it is smaller than the final
  // limit. The output's facet count always equals (file size − 84) / 50. The intermediate file
  // never outlives the call. On several threads chunks are reduced on worker threads while the
  // slices go on, at most as many waiting or being reduced at once as the buffer holds chunks
  // of facets (three for any buffer: a chunk is 2/7 of it), so the memory of the reduction
  // does not grow with the thread count; the output is the same bytes on any thread count.
  // The output is built in a replacing file (platform/ReplacingFile.h) beside it, written,
  // appended to and patched there, and takes the output's name in one step once the surface is
  // complete; the output itself is never opened.
  //
  // Progress: the step "Calculating Surface" over the slices, "Triangle Reduction" for each
  // reduction, "Final Reduction" around the last one.
  //
  // → true when the whole surface was written. False, with a previous file at the output's name
  // as it was (no file there when there was none) and no new file left, when the area has too few
  // slices ("Area to calculate is too small": fewer than four in the requested range, or no pair of
  // slices holding data in it), the volume cannot be opened or lacks its pixel size (or its tilt
  // fields for a tilted volume), a slice cannot be read (the reader reports it), the output cannot
  // be written ("Cannot write stl file."), an intermediate file cannot be read back ("Cannot read
  // temporary stl file."), the output cannot be read back for the final reduction ("Cannot read stl
  // file."), or memory runs out (a reduction that runs out says "Cannot reduce the surface." with
  // the output and the system's reason). Each of the three file warnings is followed by the output's path
  // and the reason on the same line: "Cannot write stl file. (out/head.stl: No space left on
  // device)"; the area warning by the volume's path.
  // `outOfMemory`, when given, says whether a failure was memory running out.
  static bool BuildSurface(const MLyrMeshConvParams& params, int32_t bufferMB, uint16_t autoTrans,
                           bool* outOfMemory = nullptr);

  MLyrMeshConvParams params;

 protected:
  bool WriteBlock(JobFileWriter& out) const override;
  bool ReadBlock(JobFileReader& in) override;
};
