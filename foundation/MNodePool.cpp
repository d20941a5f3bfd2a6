#include "foundation/MNodePool.h"

template class MNodeFreeList<MNode, 100>;
