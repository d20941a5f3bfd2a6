#include "foundation/MRefCounted.h"

MRefCounted::~MRefCounted() = default;
