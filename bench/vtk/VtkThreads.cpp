#include "bench/vtk/VtkThreads.h"

#include <vtkSMPTools.h>

namespace vx::bench {

void UseVtkThreads(int threads) {
  vtkSMPTools::SetBackend(threads > 1 ? "TBB" : "Sequential");
  vtkSMPTools::Initialize(threads > 1 ? threads : 1);
}

}  // namespace vx::bench
